// gradegen: writes the grading data of tests 6 to 10 into the working directory,
// each test as an input file .k.in and an expected-output file .k.out; or,
// with --check, tells whether the working directory holds them.
#include "gradegen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string_view>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cwchar>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

std::int32_t A[15];
std::int32_t B[15];
char in[sizeof ".10.out"];
Settings settings;

// The C++ standard fixes this engine's sequence, unlike rand()'s, so the data
// are the same on every platform. Default-constructed, its seed is 1: the
// predictable sequence is the point, and the constructor only stores the seed.
// NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp,cert-err58-cpp)
static std::minstd_rand source;

// The bytes of the current test file, made by the same calls to
// print_number whether they are then written or compared.
static char text[text_capacity];
static std::size_t text_length = 0;
static bool file_is_open = false;
static int exit_status = 0;

std::string_view line_end_bytes(LineEnds line_ends)
{
    return line_ends == LineEnds::crlf ? std::string_view("\r\n") : std::string_view("\n");
}

const char *line_ends_name(LineEnds line_ends)
{
    return line_ends == LineEnds::crlf ? "CR LF" : "LF";
}

static void report(const char *name, const char *reason)
{
    // The list of checked files comes first, so that a log of both streams
    // keeps the test order.
    if (settings.mode == Mode::check)
        (void)std::fflush(stdout);
    // A report that cannot be written has nowhere else to go; the status says it.
    (void)std::fprintf(stderr, "gradegen: %s: %s\n", name, reason);
    exit_status = 1;
}

static void report_failure(const char *name, int error)
{
    // Some C runtimes flag a failed write without setting errno.
    report(name, error != 0 ? std::strerror(error) : "write error");
}

void clear_error()
{
    errno = 0;
#ifdef _WIN32
    _doserrno = 0;
#endif
}

#ifdef _WIN32
// Where standard error is a console, Windows shows its bytes in the
// console's code page; elsewhere (a file, a pipe) programs of this kind
// write the ANSI code page.
static UINT message_code_page()
{
    DWORD console_mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &console_mode) != 0 ? GetConsoleOutputCP()
                                                                              : CP_ACP;
}

// The C runtime maps several of Windows' reasons to one errno: a file that
// another program holds open without sharing, as spreadsheets do, would read
// "Permission denied", and its user would look for a missing right. Windows'
// own message says what is wrong, in the words that Windows uses, which may
// hold letters of the user's language.
const char *failure_reason()
{
    const int error = errno;
    const unsigned long code = _doserrno;
    // A failure of the runtime's own, with no Windows error behind it.
    if (code == 0)
        return std::strerror(error);
    wchar_t words[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, words, std::size(words), nullptr);
    while (length > 0 && std::wcschr(L".\r\n ", words[length - 1]) != nullptr)
        --length;
    static char message[1024];
    const int size =
        length == 0 ? 0
                    : WideCharToMultiByte(message_code_page(), 0, words, static_cast<int>(length),
                                          message, sizeof message - 1, nullptr, nullptr);
    if (size <= 0)
        return std::strerror(error);
    message[size] = '\0';
    return message;
}
#else
const char *failure_reason()
{
    return std::strerror(errno);
}
#endif

// Network and quota-enforcing file systems may accept a write and report its
// failure only when a descriptor of the file is closed. freopen's own close
// of standard output drops that error, so a duplicate is closed to hear it.
static bool file_system_keeps(std::FILE *stream)
{
    const int copy = dup(fileno(stream));
    return copy >= 0 && close(copy) == 0;
}

// A full disk shows only when the buffered text is written out, so the text
// is flushed and checked before standard output leaves its file. On failure
// errno holds the reason, or 0 where the runtime gave none.
static bool written_out(std::FILE *stream)
{
    errno = 0;
    return std::fflush(stream) == 0 && !std::ferror(stream) && file_system_keeps(stream);
}

// Checked files are listed as checksum tools list them: "NAME: OK".
static void check_test_file()
{
    if (const char *reason = file_difference(in, std::string_view(text, text_length)))
        report(in, reason);
    else
        std::printf("%s: OK\n", in);
}

static void finish_test_file()
{
    if (in[0] == '\0')
        return;
    if (settings.mode == Mode::check) {
        check_test_file();
        return;
    }
    // After a failed opening standard output is closed: the text goes nowhere.
    if (!file_is_open)
        return;
    (void)std::fwrite(text, 1, text_length, stdout);
    if (!written_out(stdout))
        report_failure(in, errno);
}

void open_test_file(const char *pattern, std::int32_t k)
{
    finish_test_file();
    // `in` holds the longest name, so nothing is ever cut.
    (void)std::snprintf(in, sizeof in, pattern, k);
    text_length = 0;
    if (settings.mode == Mode::check)
        return;
    // Binary mode, so that the line ends are the ones asked for on every
    // platform.
    clear_error();
    file_is_open = std::freopen(in, "wb", stdout) != nullptr;
    if (!file_is_open)
        report(in, failure_reason());
}

// Adds bytes to the text; the text has room for the longest case.
static void append(std::string_view bytes)
{
    const std::size_t size = std::min(bytes.size(), sizeof text - text_length);
    std::memcpy(text + text_length, bytes.data(), size);
    text_length += size;
}

void print_number(const char *format, std::int32_t value)
{
    // The number as "%d" prints it, then the rest of the format, which
    // holds no other conversion. to_chars costs a small part of what
    // snprintf does, and the plain run is mostly this.
    char number[sizeof "-2147483648"];
    const std::to_chars_result printed = std::to_chars(number, std::end(number), value);
    append(std::string_view(number, static_cast<std::size_t>(printed.ptr - number)));
    const std::string_view line_end = line_end_bytes(settings.line_ends);
    for (const char *c = format + sizeof "%d" - 1; *c != '\0'; ++c)
        append(*c == '\n' ? line_end : std::string_view(c, 1));
}

static void print_row_value(std::int32_t j, std::int32_t n, std::int32_t value)
{
    print_number(j < n ? "%d " : "%d\n", value);
}

void write_case(std::int32_t n)
{
    print_number("%d\n", n);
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

#ifdef _WIN32
#define GRADEGEN_HELP_WORDS "-h | --help | -? | /?"
#define GRADEGEN_HELP_OPTIONS                                                                      \
    "  -h, --help, -?, /?\n                  show this help and write no file\n"
#define GRADEGEN_DEFAULT_LINE_ENDS "CR LF"
#define GRADEGEN_OPTION_LOOKS "-x, --word or /word"
#define GRADEGEN_MORE "More in README.md, which comes with gradegen.exe.\n"
#else
#define GRADEGEN_HELP_WORDS "-h | --help"
#define GRADEGEN_HELP_OPTIONS "  -h, --help      show this help and write no file\n"
#define GRADEGEN_DEFAULT_LINE_ENDS "LF"
#define GRADEGEN_OPTION_LOOKS "-x or --word"
#define GRADEGEN_MORE                                                                              \
    "Manual: man gradegen, or man -l FILE on the gradegen.1 of a build or tarball.\n"
#endif

static const char usage[] =
    "Usage: gradegen [--check] [--line-ends=lf|crlf] [-C DIR]\n"
    "   or: gradegen " GRADEGEN_HELP_WORDS " | --version\n"
    "Writes the grading data of tests 6 to 10 into the current folder: the input\n"
    "files .6.in to .10.in and the expected-output files .6.out to .10.out.\n"
    "Files of those names are replaced; a name that is a link is written through\n"
    "to the file it leads to. No other name is written.\n"
    "\n"
    "      --check     compare the ten files with the data, byte for byte, and\n"
    "                  change nothing: \"NAME: OK\" for each right file, a report\n"
    "                  on standard error for each other one\n"
    "      --line-ends=lf|crlf\n"
    "                  end the lines of the input files with LF or with CR LF,\n"
    "                  in writing and in checking (default: " GRADEGEN_DEFAULT_LINE_ENDS ")\n"
    "  -C DIR, --directory=DIR\n"
    "                  write or check in DIR instead of the current folder\n" GRADEGEN_HELP_OPTIONS
    "      --version   show the version and write no file\n"
    "      --          end the options: the words after it are ignored\n"
    "\n"
    "Of --check, --help and --version, the first one given counts. Other words\n"
    "are ignored, but a word that looks like an option (" GRADEGEN_OPTION_LOOKS ") and\n"
    "is none of these is refused wherever it stands, and nothing is written.\n"
    "Exit status: 0 when all ten files were written (with --check: are right),\n"
    "1 when at least one was not, 2 for an unknown option, a bad value or a DIR\n"
    "that cannot be entered; each failure is reported on standard error.\n" GRADEGEN_MORE;

static const char version[] =
    "gradegen " GRADEGEN_VERSION "\n" GRADEGEN_COPYRIGHT "\n"
    "MIT License: you may use, change and pass it on; there is NO WARRANTY.\n";

// What a command line asks for: the data, written or checked with the
// settings, in the folders named, in order; or a text in their place; or
// nothing, when it was refused.
// A folder named on the command line: the word that holds it, and where in
// the word its name begins.
struct Folder {
    int word = 0;
    std::size_t start = 0;
};

struct Request {
    Settings settings;
    // More -C than anyone gives are refused, so that the list needs no heap.
    Folder folders[8] = {};
    std::size_t folder_count = 0;
    const char *text = nullptr;
    bool refused = false;
};

static bool asks_for_help(std::string_view word)
{
#ifdef _WIN32
    if (word == "/?" || word == "-?")
        return true;
#endif
    return word == "--help" || word == "-h";
}

// Harnesses may pass a generator numbers (-5 among them) and names, which
// are ignored. A word that only looks like an option is refused, lest a
// mistyped --check write the very folder that it was meant to check.
static bool looks_like_option(std::string_view word)
{
    if (word.size() < 2)
        return false;
#ifdef _WIN32
    if (word[0] == '/')
        return true;
#endif
    return word[0] == '-' && std::isdigit(static_cast<unsigned char>(word[1])) == 0;
}

// Says on standard error why a command line is refused; `word` fills the
// message's one %s.
static bool refuse(const char *message, const char *word)
{
    (void)std::fprintf(stderr, message, word);
    return true;
}

static bool begins_with(std::string_view word, std::string_view start)
{
    return word.size() >= start.size() && std::string_view(word.data(), start.size()) == start;
}

static bool refuse_line_ends(std::string_view value, Request &request)
{
    if (value == "lf")
        request.settings.line_ends = LineEnds::lf;
    else if (value == "crlf")
        request.settings.line_ends = LineEnds::crlf;
    else
        return refuse("gradegen: --line-ends takes lf or crlf, not '%s'\n", value.data());
    return false;
}

// Takes the folder that `option` names, or refuses the command line.
static bool refuse_folder(const char *option, char **argv, Folder folder, Request &request)
{
    const char *name = argv[folder.word] + folder.start;
    if (*name == '\0')
        return refuse("gradegen: %s takes a folder, as in -C DIR or --directory=DIR\n", option);
    if (request.folder_count == std::size(request.folders))
        return refuse("gradegen: %s: more than 8 folders are named with -C\n", name);
    request.folders[request.folder_count++] = folder;
    return false;
}

// Takes the setting at argv[i], and for -C the word after it; false when
// the word is none.
static bool took_setting(int argc, char **argv, int &i, Request &request)
{
    const std::string_view word = argv[i];
    if (begins_with(word, "--line-ends=")) {
        request.refused = refuse_line_ends(argv[i] + sizeof "--line-ends=" - 1, request);
    } else if (word == "--line-ends") {
        request.refused = refuse("gradegen: %s takes lf or crlf, as in --line-ends=lf\n", argv[i]);
    } else if (word == "-C") {
        // The name is the next word; with none, the end of this one.
        const Folder folder = i + 1 < argc ? Folder{++i, 0} : Folder{i, word.size()};
        request.refused = refuse_folder("-C", argv, folder, request);
    } else if (word == "--directory") {
        request.refused = refuse_folder("--directory", argv, Folder{i, word.size()}, request);
    } else if (begins_with(word, "--directory=")) {
        request.refused =
            refuse_folder("--directory", argv, Folder{i, sizeof "--directory=" - 1}, request);
    } else {
        return false;
    }
    return true;
}

// The first of --check, --help and --version counts; -C and --line-ends set
// what the run does; words after "--" are not options.
static Request requested(int argc, char **argv)
{
    Request request;
    bool action_known = false;
    for (int i = 1; i < argc && !request.refused; ++i) {
        const std::string_view word = argv[i];
        if (word == "--")
            break;
        if (took_setting(argc, argv, i, request))
            continue;
        const char *text = nullptr;
        Mode mode = Mode::write;
        if (asks_for_help(word)) {
            text = usage;
        } else if (word == "--version") {
            text = version;
        } else if (word == "--check") {
            mode = Mode::check;
        } else {
            if (looks_like_option(word))
                request.refused = refuse("gradegen: unknown option '%s'\n"
                                         "Try 'gradegen --help' for more information.\n",
                                         argv[i]);
            continue;
        }
        if (!action_known) {
            request.text = text;
            request.settings.mode = mode;
        }
        action_known = true;
    }
    return request;
}

#ifdef _WIN32
// The C runtime's own, which fills the command line's words in UTF-16 (it is
// what a program with wmain starts with).
extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***environment,
                              int expand_wildcards, int *start_info);

// The name's letters that the ANSI code page lacks reach the narrow
// arguments as '?', so Windows is given the folder in UTF-16.
static bool changed_folder(char **argv, Folder folder)
{
    int count = 0;
    wchar_t **words = nullptr;
    wchar_t **environment = nullptr;
    int start_info = 0;
    if (__wgetmainargs(&count, &words, &environment, 0, &start_info) == 0 && folder.word < count)
        return _wchdir(words[folder.word] + folder.start) == 0;
    return chdir(argv[folder.word] + folder.start) == 0;
}
#else
static bool changed_folder(char **argv, Folder folder)
{
    return chdir(argv[folder.word] + folder.start) == 0;
}
#endif

// Enters the folders named by -C, each from the one before, as make -C
// does. A folder that cannot be entered is reported, and nothing is touched.
static bool entered(const Request &request, char **argv)
{
    for (std::size_t i = 0; i < request.folder_count; ++i) {
        const Folder folder = request.folders[i];
        clear_error();
        if (!changed_folder(argv, folder)) {
            (void)std::fprintf(stderr, "gradegen: %s: %s\n", argv[folder.word] + folder.start,
                               failure_reason());
            return false;
        }
    }
    return true;
}

int main(int argc, char **argv)
{
    const Request request = requested(argc, argv);
    if (request.refused)
        return 2;
    if (request.text != nullptr) {
        (void)std::fputs(request.text, stdout);
        if (!written_out(stdout))
            report_failure("standard output", errno);
        return exit_status;
    }
    if (!entered(request, argv))
        return 2;
#ifdef SIGXFSZ
    // A file size limit then fails a write with EFBIG, which is reported as
    // any failed write is, rather than ending the run without a word.
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
    settings = request.settings;
    for (std::int32_t k = 6; k <= 10; ++k) {
        open_test_file(".%d.in", k);
        const std::int32_t n = 2;
        write_case(n);
        write_answer(k, n);
    }
    // The end of the process would close the last file without a check.
    finish_test_file();
    // The list of checked files may fail to reach the console, too.
    if (settings.mode == Mode::check && !written_out(stdout))
        report_failure("standard output", errno);
    return exit_status;
}
