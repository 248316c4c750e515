// gradegen: writes the grading data of tests 6 to 10 into the working directory,
// each test as an input file .k.in and an expected-output file .k.out; or,
// with --check, tells whether the working directory holds them.
#include "gradegen.h"

#include "answer_inputs.h"
#include "check.h"
#include "command_line.h"
#include "folder_hold.h"
#include "platform.h"
#include "report.h"
#include "wrote_whole.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

std::int32_t A[most_values + 1];
std::int32_t B[most_values + 1];
char in[sizeof ".10.out"];

// The C++ standard fixes this engine's sequence, unlike rand()'s, so the data
// are the same on every platform. Default-constructed, its seed is 1: the
// predictable sequence is the point, and the constructor only stores the seed.
// NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp,cert-err58-cpp)
static std::minstd_rand source;

static Settings settings;
static int exit_status = 0;

// The bytes of the current test file, made by the same calls to
// print_number whether they are then written or compared.
static char text[text_capacity];
static std::size_t text_length = 0;

// How many of the files checked so far are missing, and how many of those
// stand beside their names without the full stop.
static int missing_files = 0;
static int missing_full_stops = 0;

// The names of the files checked, in test order, for what --check adds
// where all are missing.
static char checked_names[test_file_count][sizeof in];
static const char *checked_name_list[test_file_count];
static int checked_count = 0;

// Whether standard output points at the current test file.
static bool file_is_open = false;

// The files written so far and their names, so that no file is written
// under two names.
struct WrittenFile {
    FileIdentity identity;
    char name[sizeof in];
};
static WrittenFile written[test_file_count];
static std::size_t written_count = 0;

// The options that name the run's folder, as a shell takes them, for the
// commands that messages give: " -C judge", or "" for a run in the current
// folder; and the folder in words: "the folder that -C judge names", or
// "this folder". Made in main.
static const char *folder_options = "";
static const char *folder_in_words = "this folder";
// The run's folder as a path from where the user stands: "." where the run
// was given none.
static const char *folder_path = ".";

// `word`, where given, is what the reason's "%s" stands for; otherwise the
// folder options that its commands take.
static void report_file(const char *reason, const char *word = nullptr)
{
    report(in, reason, {word != nullptr ? word : folder_options});
    exit_status = 1;
}

// Some C runtimes flag a failed write without a reason.
static const char write_error[] = "write error";

static const char *write_failure()
{
    return errno != 0 ? failure_reason() : write_error;
}

static void finish_test_file()
{
    if (in[0] == '\0')
        return;
    if (settings.mode == Mode::check) {
        // Listed as checksum tools list them: "NAME: OK".
        const Verdict verdict =
            file_difference(in, std::string_view(text, text_length), settings.line_ends);
        if (checked_count < test_file_count) {
            std::memcpy(checked_names[checked_count], in, sizeof in);
            checked_name_list[checked_count] = checked_names[checked_count];
            ++checked_count;
        }
        // Windows users rename 6.in to .6.in as Explorer shows it.
        const bool without_full_stop = verdict.nothing_there && regular_file_at(in + 1);
        missing_files += verdict.nothing_there ? 1 : 0;
        missing_full_stops += without_full_stop ? 1 : 0;
        if (without_full_stop) {
            report(in, "%s; %s is here, a name without the full stop that this one begins with",
                   {verdict.reason, in + 1});
            exit_status = 1;
        } else if (verdict.reason != nullptr) {
            report_file(verdict.reason, verdict.word);
        } else
            std::printf("%s: OK\n", in);
        return;
    }
    if (!file_is_open)
        return;
    file_is_open = false;
    // Network and quota-enforcing file systems may accept a write and report
    // its failure only when the file is closed.
    clear_error();
    const bool wrote = wrote_whole(STDOUT_FILENO, text, text_length);
    const char *why_not = wrote ? nullptr : write_failure();
    clear_error();
    if (close(STDOUT_FILENO) != 0 && wrote)
        why_not = write_failure();
    if (why_not != nullptr)
        report_file(why_not);
}

// The name under which a file with this identity was written, or null.
static const char *written_as(const FileIdentity &identity)
{
    for (std::size_t i = 0; i < written_count; ++i)
        if (written[i].identity.volume == identity.volume &&
            written[i].identity.index == identity.index)
            return written[i].name;
    return nullptr;
}

// Points standard output at the current test file, emptied; reports why not.
static void start_writing()
{
    const OpenedFile file = opened_data_file(in);
    const int fd = file.fd;
    const char *why_not = file.why_not;
    if (fd < 0) {
        report_file(why_not, file.word);
        return;
    }
    static char same_file[sizeof "is the same file as .10.out"];
    // A file that was written and closed may have gone since, and its
    // identity been given to a new file: the earlier name is looked at again.
    if (const char *earlier = written_as(file.identity);
        earlier != nullptr && leads_to(earlier, file.identity)) {
        (void)std::snprintf(same_file, sizeof same_file, "is the same file as %s", earlier);
        why_not = same_file;
    } else {
        // Only now that it is known for a file of its own is it emptied.
        clear_error();
        if (!emptied(fd) || (fd != STDOUT_FILENO && dup2(fd, STDOUT_FILENO) < 0))
            why_not = failure_reason();
    }
    if (fd != STDOUT_FILENO || why_not != nullptr)
        (void)close(fd);
    if (why_not != nullptr) {
        report_file(why_not);
        return;
    }
    written[written_count].identity = file.identity;
    std::memcpy(written[written_count].name, in, sizeof in);
    ++written_count;
    file_is_open = true;
}

// Composes the name into `in` as sprintf would from `pattern`, whose one
// conversion is "%d", and the test number k. snprintf would cost a fifth of
// a static run. `in` holds the longest name, so nothing is ever cut.
static void compose_name(const char *pattern, std::int32_t k)
{
    const char *const conversion = std::strstr(pattern, "%d");
    const std::size_t before = conversion != nullptr
                                   ? static_cast<std::size_t>(conversion - pattern)
                                   : std::strlen(pattern);
    char *end = in + std::min(before, sizeof in - 1);
    std::memcpy(in, pattern, static_cast<std::size_t>(end - in));
    if (conversion != nullptr) {
        end = std::to_chars(end, in + sizeof in - 1, k).ptr;
        const std::size_t after = std::strlen(conversion + 2);
        const std::size_t room = static_cast<std::size_t>(in + sizeof in - 1 - end);
        std::memcpy(end, conversion + 2, std::min(after, room));
        end += std::min(after, room);
    }
    *end = '\0';
}

void open_test_file(const char *pattern, std::int32_t k)
{
    finish_test_file();
    compose_name(pattern, k);
    text_length = 0;
    if (settings.mode == Mode::write)
        start_writing();
}

void print_number(std::int32_t value, const char *after)
{
    // Written in place: the text has room for the longest case, and on a
    // text that is full to_chars ends at its end.
    char *const end = text + sizeof text;
    char *next = std::to_chars(text + text_length, end, value).ptr;
    const std::string_view line_end = line_end_bytes(settings.line_ends);
    for (const char *c = after; *c != '\0'; ++c) {
        const std::string_view bytes = *c == '\n' ? line_end : std::string_view(c, 1);
        if (bytes.size() > static_cast<std::size_t>(end - next))
            break;
        next = std::copy(bytes.begin(), bytes.end(), next);
    }
    text_length = static_cast<std::size_t>(next - text);
}

static void print_row_value(std::int32_t j, std::int32_t n, std::int32_t value)
{
    print_number(value, j < n ? " " : "\n");
}

void write_case(std::int32_t n)
{
    print_number(n, "\n");
    // Values are drawn even when the file failed, so later tests keep theirs.
    for (std::int32_t j = 1; j <= n; ++j) {
        A[j] = static_cast<std::int32_t>(source()) % 4;
        print_row_value(j, n, A[j]);
    }
    for (std::int32_t j = 1; j <= n; ++j) {
        B[j] = 100;
        print_row_value(j, n, B[j]);
    }
}

// Standard output's own failure, which a full or closed console gives.
static void check_standard_output()
{
    // In the C runtime's words: the stream is the runtime's.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        report("standard output", errno != 0 ? std::strerror(errno) : write_error);
        exit_status = 1;
    }
}

// Enters the folders named by -C, each from the one before, as make -C
// does. A folder that cannot be entered is reported, and nothing is touched.
static bool entered(int argc, char **argv)
{
    Folder folder;
    for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;) {
        clear_error();
        if (!entered_folder(argv, folder.word, folder.start)) {
            const char *reason = failure_reason();
            const char *name = word_for_message(argv, folder.word, folder.start);
            if (word_kept_a_quote(name))
                report(name,
                       "%s; a backslash before a closing quote keeps the quote in the name: drop "
                       "that backslash",
                       {reason});
            else
                report(name, reason);
            return false;
        }
    }
    return true;
}

// Makes folder_path from the folders that the command line names, each
// from the one before: joined, and begun anew at one that is absolute.
static void note_folder_path(int argc, char **argv)
{
    std::size_t length = 0;
    Folder folder;
    for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;)
        length += std::strlen(argv[folder.word] + folder.start) + 1;
    char *const path = static_cast<char *>(std::malloc(length + 1));
    if (path == nullptr)
        return;
    char *end = path;
    for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;) {
        const char *const name = word_for_message(argv, folder.word, folder.start);
        if (is_absolute_path(name))
            end = path;
        else if (end != path)
            *end++ = path_separator;
        const std::size_t size =
            std::min(std::strlen(name), length - static_cast<std::size_t>(end - path));
        std::memcpy(end, name, size);
        end += size;
    }
    *end = '\0';
    folder_path = path;
}

// Makes folder_options from the folders that the command line names.
static void note_folder_options(int argc, char **argv)
{
    std::size_t length = 0;
    char *options = nullptr;
    // Measured first, then written.
    for (int pass = 0; pass < 2; ++pass) {
        Folder folder;
        length = 0;
        for (int i = 1; (i = next_folder(argc, argv, i, folder)) != 0;) {
            const char *quoted = shell_quoted(word_for_message(argv, folder.word, folder.start));
            const std::size_t size = std::strlen(quoted);
            if (options != nullptr) {
                std::memcpy(options + length, " -C ", 4);
                std::memcpy(options + length + 4, quoted, size);
            }
            length += 4 + size;
        }
        if (length == 0)
            return;
        if (options == nullptr) {
            // Kept to the end of the run.
            options = static_cast<char *>(std::malloc(length + 1));
            if (options == nullptr)
                return;
        }
    }
    options[length] = '\0';
    folder_options = options;
    note_folder_path(argc, argv);
    static const char before[] = "the folder that";
    static const char after[] = " names";
    char *words = static_cast<char *>(std::malloc(sizeof before - 1 + length + sizeof after));
    if (words == nullptr)
        return;
    std::memcpy(words, before, sizeof before - 1);
    std::memcpy(words + sizeof before - 1, options, length);
    std::memcpy(words + sizeof before - 1 + length, after, sizeof after);
    folder_in_words = words;
}

// What --check adds where none of the ten files is in the folder: what it
// sees instead, and the way back.
static void report_missing_data()
{
    if (missing_full_stops == test_file_count) {
        report(nullptr,
               "none of the ten files is in %s, but each stands there without the full stop that "
               "its name begins with, as %s for %s",
               {folder_in_words, checked_name_list[0] + 1, checked_name_list[0]});
        return;
    }
    if (const char *holder = folder_holding(checked_name_list, test_file_count)) {
        // The paths of the folder that holds the data and of the run's.
        const std::size_t length = std::strlen(folder_path) + 1 + std::strlen(holder);
        char *const from = static_cast<char *>(std::malloc(length + 1));
        if (from != nullptr) {
            (void)std::snprintf(from, length + 1, "%s%c%s", folder_path, path_separator, holder);
            if (std::strcmp(folder_path, ".") == 0)
                std::memmove(from, from + 2, length - 1);
            char reason[256];
            (void)std::snprintf(reason, sizeof reason,
                                "none of the ten files is in %%s, but the folder %%s in it holds "
                                "them all: move them up with %s",
                                move_up_command);
            report(nullptr, reason, {folder_in_words, holder, from, folder_path});
            std::free(from);
            return;
        }
    }
    report(nullptr,
           "none of the ten files is in %s; cp DIR/* and zip * leave out names that begin with a "
           "full stop: copy a whole folder with %s",
           {folder_in_words, whole_folder_copy});
}

int main(int argc, char **argv)
{
    const Request request = requested(argc, argv);
    switch (request.action) {
    case Request::Action::refused:
        return 2;
    case Request::Action::usage:
        print_usage();
        check_standard_output();
        return exit_status;
    case Request::Action::version:
        (void)std::fputs(version, stdout);
        check_standard_output();
        return exit_status;
    case Request::Action::data:
        break;
    }
    if (!entered(argc, argv))
        return 2;
    settings = request.settings;
    note_folder_options(argc, argv);
    if (settings.answer)
        return answer_inputs(argc, argv, settings, folder_options, folder_in_words);
    if (!went_on(held_folder(settings.mode == Mode::write ? Hold::exclusive : Hold::shared),
                 folder_in_words))
        return 1;
    let_file_size_limit_fail_writes();
    for (std::int32_t k = first_test; k <= last_test; ++k) {
        open_test_file(".%d.in", k);
        const std::int32_t n = 2;
        write_case(n);
        write_answer(k, n);
    }
    // The end of the process would close the last file without a check.
    finish_test_file();
    if (settings.mode == Mode::check && missing_files == test_file_count)
        report_missing_data();
    // The list of checked files may fail to reach the console, too.
    if (settings.mode == Mode::check)
        check_standard_output();
    return exit_status;
}
