// gradegen --answer: the problem's reference answer for the inputs that a
// setter writes by hand. Each input is read as the form that gradegen
// writes, and only an input in that form is answered, into the .out file
// beside it, under every rule of the ten files: only regular files, one
// file under one name, each folder held, and a failed file reported with
// the others going on.
#include "answer_inputs.h"

#include "check.h"
#include "command_line.h"
#include "folder_hold.h"
#include "gradegen.h"
#include "input_format.h"
#include "platform.h"
#include "report.h"
#include "wrote_whole.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

int exit_status = 0;
Settings settings;
const char *folder_options = "";

// The files that the run has read or written, by identity, so that no file
// is written under two names and no input is read after the run wrote it:
// an open-addressing table, grown as it fills, for batches of any size.
struct Known {
    FileIdentity identity;
    // The command-line word of the input, and whether the file is its .out.
    int word = 0;
    bool is_answer = false;
};
Known *known = nullptr;
std::size_t known_capacity = 0;
std::size_t known_count = 0;

std::size_t slot_of(const FileIdentity &identity)
{
    std::uint64_t mixed = identity.index * 0x9e3779b97f4a7c15ULL ^ identity.volume;
    mixed ^= mixed >> 29U;
    return static_cast<std::size_t>(mixed) & (known_capacity - 1);
}

bool same(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.index == b.index;
}

// The entry of a file, or null.
const Known *known_file(const FileIdentity &identity)
{
    if (known_capacity == 0)
        return nullptr;
    for (std::size_t i = slot_of(identity);; i = (i + 1) & (known_capacity - 1)) {
        if (known[i].word == 0)
            return nullptr;
        if (same(known[i].identity, identity))
            return &known[i];
    }
}

void insert(const Known &entry)
{
    std::size_t i = slot_of(entry.identity);
    while (known[i].word != 0 && !same(known[i].identity, entry.identity))
        i = (i + 1) & (known_capacity - 1);
    if (known[i].word == 0)
        ++known_count;
    known[i] = entry;
}

// Gives the table room for `entries` at most half full; false where no
// room can be had.
bool has_room_for(std::size_t entries)
{
    if (2 * entries <= known_capacity)
        return true;
    std::size_t capacity = known_capacity == 0 ? 64 : known_capacity;
    while (2 * entries > capacity)
        capacity *= 2;
    auto *grown = static_cast<Known *>(std::calloc(capacity, sizeof(Known)));
    if (grown == nullptr)
        return false;
    Known *const old = known;
    const std::size_t old_capacity = known_capacity;
    known = grown;
    known_capacity = capacity;
    known_count = 0;
    for (std::size_t i = 0; i < old_capacity; ++i)
        if (old[i].word != 0)
            insert(old[i]);
    std::free(old);
    return true;
}

// Remembers a file; where no room can be had, it is not remembered.
void remember(const FileIdentity &identity, int word, bool is_answer)
{
    if (has_room_for(known_count + 1))
        insert({identity, word, is_answer});
}

// Room for a name made at run time, grown as names need.
struct NameBuffer {
    char *bytes = nullptr;
    std::size_t room = 0;
};

// The answer files of the input being answered and of an earlier one.
NameBuffer this_answer;
NameBuffer earlier_answer;

// The name of an input's answer file, NAME.in made NAME.out, in `buffer`;
// null where no room can be had.
const char *answer_file_of(const char *input, NameBuffer &buffer)
{
    const std::size_t length = std::strlen(input);
    if (length + 2 > buffer.room) {
        char *const grown = static_cast<char *>(std::realloc(buffer.bytes, length + 2));
        if (grown == nullptr)
            return nullptr;
        buffer.bytes = grown;
        buffer.room = length + 2;
    }
    std::memcpy(buffer.bytes, input, length - 3);
    std::memcpy(buffer.bytes + length - 3, ".out", 5);
    return buffer.bytes;
}

bool named_as_input(const char *name)
{
    const std::size_t length = std::strlen(name);
    return length > 3 && std::strcmp(name + length - 3, ".in") == 0 &&
           name[length - 4] != path_separator && name[length - 4] != '/';
}

// Where the file `name` was read or written before under another name that
// still leads to it, that name; or null. With `answers_only`, only answer
// files written before count.
const char *earlier_name(char **argv, const char *name, const FileIdentity &identity,
                         bool answers_only)
{
    const Known *const entry = known_file(identity);
    if (entry == nullptr || (answers_only && !entry->is_answer))
        return nullptr;
    const char *earlier = argv[entry->word];
    if (entry->is_answer)
        earlier = answer_file_of(earlier, earlier_answer);
    // One name given twice names one file; and a file that has gone may
    // have given its identity to a new one.
    if (earlier == nullptr || std::strcmp(earlier, name) == 0 || !leads_to(earlier, identity))
        return nullptr;
    return earlier;
}

void fail(const char *name, const char *reason, std::initializer_list<const char *> words)
{
    report(name, reason, words);
    exit_status = 1;
}

// The answer of a case in decimal, as the .out files hold it.
struct AnswerText {
    char digits[sizeof "-2147483648"];
    std::size_t length;
};

// Reads an input from `fd` and judges it; the answer, or false where the
// input has none, which is reported under `name`: "-" for standard input
// in the command that a reason gives.
bool answered(int fd, const char *name, bool standard_input, AnswerText &answer)
{
    char bytes[input_read_limit];
    std::string_view seen;
    clear_error();
    if (!read_start(fd, sizeof bytes, bytes, seen)) {
        fail(name, failure_reason(), {});
        return false;
    }
    std::int32_t n = 0;
    const InputFault fault = input_fault(seen, seen.size() < sizeof bytes, settings.line_ends, n);
    const bool check = settings.mode == Mode::check;
    if (fault.reason != nullptr) {
        if (fault.token != nullptr)
            fail(name, fault.reason, {fault.token});
        else
            fail(name, fault.reason,
                 {folder_options, check ? "--check --answer " : "--answer ",
                  standard_input ? "-" : shell_quoted(name), check ? "checks it" : "answers it"});
        return false;
    }
    const auto written =
        std::to_chars(answer.digits, answer.digits + sizeof answer.digits, reference_answer(n));
    answer.length = static_cast<std::size_t>(written.ptr - answer.digits);
    return true;
}

void answer_standard_input()
{
    read_standard_input_as_bytes();
    AnswerText answer{};
    if (answered(STDIN_FILENO, "standard input", true, answer) &&
        !wrote_whole(STDOUT_FILENO, answer.digits, answer.length))
        fail("standard output", failure_reason(), {});
}

// Writes the answer into the file `name`, emptied first; reports why not.
void write_answer_file(char **argv, int word, const char *name, const FileIdentity &input,
                       const AnswerText &answer)
{
    const OpenedFile file = opened_data_file(name);
    if (file.fd < 0) {
        fail(name, file.why_not, {file.word != nullptr ? file.word : ""});
        return;
    }
    const char *earlier = same(file.identity, input) ? argv[word] : nullptr;
    if (earlier == nullptr)
        earlier = earlier_name(argv, name, file.identity, false);
    if (earlier != nullptr) {
        (void)close(file.fd);
        fail(name, "is the same file as %s", {earlier});
        return;
    }
    clear_error();
    const char *why_not = nullptr;
    if (!emptied(file.fd) || !wrote_whole(file.fd, answer.digits, answer.length))
        why_not = errno != 0 ? failure_reason() : "write error";
    // Network and quota-enforcing file systems may report a failed write
    // only when the file is closed.
    clear_error();
    if (close(file.fd) != 0 && why_not == nullptr)
        why_not = errno != 0 ? failure_reason() : "write error";
    if (why_not != nullptr)
        fail(name, why_not, {});
    remember(file.identity, word, true);
}

void answer_file(char **argv, int word)
{
    const char *const name = argv[word];
    if (!named_as_input(name)) {
        fail(name,
             settings.mode == Mode::check
                 ? "is not named NAME.in: its answer is looked for in NAME.out beside it"
                 : "is not named NAME.in: its answer is written to NAME.out beside it",
             {});
        return;
    }
    const OpenedFile input = opened_for_reading(name);
    if (input.fd < 0) {
        fail(name, input.why_not, {input.word != nullptr ? input.word : ""});
        return;
    }
    // Two names of one input may each be answered, but not an input that
    // the run has written as an answer.
    if (const char *earlier = earlier_name(argv, name, input.identity, true)) {
        (void)close(input.fd);
        fail(name, "is the same file as %s", {earlier});
        return;
    }
    AnswerText answer{};
    const bool has_answer = answered(input.fd, name, false, answer);
    (void)close(input.fd);
    if (!has_answer)
        return;
    remember(input.identity, word, false);
    const char *const answer_file = answer_file_of(name, this_answer);
    if (answer_file == nullptr) {
        fail(name, std::strerror(ENOMEM), {});
        return;
    }
    if (settings.mode == Mode::write) {
        write_answer_file(argv, word, answer_file, input.identity, answer);
        return;
    }
    const Verdict verdict = file_difference(
        answer_file, std::string_view(answer.digits, answer.length), settings.line_ends);
    if (verdict.reason != nullptr)
        fail(answer_file, verdict.reason,
             {verdict.word != nullptr ? verdict.word : folder_options});
    else
        list_ok(answer_file);
}

// The length of the folder part of an input's name, before its last
// separator: 0 for a name in the run's folder. A root keeps its separator.
std::size_t folder_length(const char *name)
{
    const char *separator = std::strrchr(name, '/');
    if (path_separator != '/')
        if (const char *other = std::strrchr(name, path_separator); other > separator)
            separator = other;
    if (separator == nullptr)
        return 0;
    const auto last = static_cast<std::size_t>(separator - name);
    if (last == 0 || name[last - 1] == ':')
        return last + 1;
    return last;
}

struct Folder {
    FileIdentity identity;
    int word;
};

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): qsort's comparison.
int by_identity(const void *a, const void *b)
{
    const FileIdentity &x = static_cast<const Folder *>(a)->identity;
    const FileIdentity &y = static_cast<const Folder *>(b)->identity;
    if (x.volume != y.volume)
        return x.volume < y.volume ? -1 : 1;
    return x.index < y.index ? -1 : x.index > y.index ? 1 : 0;
}

// The path of the folder of argv[word], valid until the next call.
const char *folder_of(char **argv, int word)
{
    static char *path = nullptr;
    const std::size_t length = folder_length(argv[word]);
    if (length == 0)
        return ".";
    char *const grown = static_cast<char *>(std::realloc(path, length + 1));
    if (grown == nullptr)
        return nullptr;
    path = grown;
    std::memcpy(path, argv[word], length);
    path[length] = '\0';
    return path;
}

// Holds each folder that the inputs lie in, once, in the order of their
// identities, so that two runs never each hold a folder that the other
// waits for. A folder that cannot be known is left to the file's own
// failure. False where another holds one.
bool held_folders(int argc, char **argv, const char *here_in_words)
{
    std::size_t count = 0;
    bool after_end = false;
    for (int i = next_file(argc, argv, 1, after_end); i != 0;
         i = next_file(argc, argv, i + 1, after_end))
        ++count;
    // An input and its answer a file, known at once rather than grown to.
    (void)has_room_for(2 * count);
    auto *const folders = static_cast<Folder *>(std::malloc((count + 1) * sizeof(Folder)));
    if (folders == nullptr)
        return went_on(FolderHold::not_held, here_in_words);
    std::size_t known_folders = 0;
    int previous = 0;
    std::size_t previous_length = 0;
    after_end = false;
    for (int i = next_file(argc, argv, 1, after_end); i != 0;
         i = next_file(argc, argv, i + 1, after_end)) {
        if (std::strcmp(argv[i], "-") == 0)
            continue;
        // Batches name one folder many times over.
        const std::size_t length = folder_length(argv[i]);
        if (previous != 0 && length == previous_length &&
            std::strncmp(argv[i], argv[previous], length) == 0)
            continue;
        previous = i;
        previous_length = length;
        const char *const path = folder_of(argv, i);
        if (path != nullptr && folder_identity(path, folders[known_folders].identity))
            folders[known_folders++].word = i;
    }
    std::qsort(folders, known_folders, sizeof(Folder), by_identity);
    const Hold hold = settings.mode == Mode::write ? Hold::exclusive : Hold::shared;
    bool going_on = true;
    for (std::size_t f = 0; f < known_folders && going_on; ++f) {
        if (f > 0 && by_identity(&folders[f - 1], &folders[f]) == 0)
            continue;
        const int word = folders[f].word;
        const char *const path = folder_of(argv, word);
        if (path == nullptr)
            continue;
        if (std::strcmp(path, ".") == 0) {
            going_on = went_on(held_folder(hold, path), here_in_words);
            continue;
        }
        char *const in_words =
            static_cast<char *>(std::malloc(sizeof "the folder of " + std::strlen(argv[word])));
        if (in_words == nullptr)
            continue;
        std::strcpy(in_words, "the folder of ");
        std::strcat(in_words, argv[word]);
        going_on = went_on(held_folder(hold, path), in_words);
        std::free(in_words);
    }
    std::free(folders);
    return going_on;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the options, then the words of them.
int answer_inputs(int argc, char **argv, const Settings &run_settings, const char *options,
                  const char *here_in_words)
{
    settings = run_settings;
    folder_options = options;
    bool after_end = false;
    const int first = next_file(argc, argv, 1, after_end);
    if (first == 0) {
        answer_standard_input();
        return exit_status;
    }
    if (!held_folders(argc, argv, here_in_words))
        return 1;
    // After `--`, "-" is a file's name.
    for (int i = first; i != 0; i = next_file(argc, argv, i + 1, after_end)) {
        if (std::strcmp(argv[i], "-") == 0 && !after_end)
            answer_standard_input();
        else
            answer_file(argv, i);
    }
    if (settings.mode == Mode::check) {
        // The list of checked files may fail to reach the console, too.
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
            fail("standard output", errno != 0 ? std::strerror(errno) : "write error", {});
    }
    return exit_status;
}
