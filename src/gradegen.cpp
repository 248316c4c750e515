// gradegen: writes the grading data of tests 6 to 10 into the working directory,
// each test as an input file .k.in and an expected-output file .k.out; or,
// with --check, tells whether the working directory holds them.
#include "gradegen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#ifdef _WIN32
#include <io.h>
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

// The C++ standard fixes this engine's sequence, unlike rand()'s, so the data
// are the same on every platform. Default-constructed, its seed is 1: the
// predictable sequence is the point, and the constructor only stores the seed.
// NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp,cert-err58-cpp)
static std::minstd_rand source;

// What the run does with the text of each file: write it into the file, or
// gather it to compare with the file once it is complete. Either way it is
// made by the same calls to print_number.
enum class Mode { write, check };
static Mode mode = Mode::write;

// The text of the current test file while checking, with '\n' for each line
// end.
static char text[text_capacity + 1];
static std::size_t text_length = 0;
static bool file_is_open = false;
static int exit_status = 0;

static void report(const char *name, const char *reason)
{
    // A report that cannot be written has nowhere else to go; the status says it.
    (void)std::fprintf(stderr, "gradegen: %s: %s\n", name, reason);
    exit_status = 1;
}

static void report_failure(const char *name, int error)
{
    // Some C runtimes flag a failed write without setting errno.
    report(name, error != 0 ? std::strerror(error) : "write error");
}

#ifdef _WIN32
// The C runtime maps several of Windows' reasons to one errno: a file that
// another program holds open without sharing, as spreadsheets do, would read
// "Permission denied", and its user would look for a missing right. Windows'
// own message says what is wrong, in the words that Windows uses.
const char *open_failure_reason()
{
    const int error = errno;
    const unsigned long code = _doserrno;
    // A failure of the runtime's own, with no Windows error behind it.
    if (code == 0)
        return std::strerror(error);
    static char message[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, message, sizeof message, nullptr);
    while (length > 0 && std::strchr(".\r\n ", message[length - 1]) != nullptr)
        --length;
    if (length == 0)
        return std::strerror(error);
    message[length] = '\0';
    return message;
}
#else
const char *open_failure_reason()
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
    if (mode == Mode::check) {
        if (in[0] != '\0')
            check_test_file();
        return;
    }
    if (file_is_open && !written_out(stdout))
        report_failure(in, errno);
}

void open_test_file(const char *pattern, std::int32_t k)
{
    finish_test_file();
    // `in` holds the longest name, so nothing is ever cut.
    (void)std::snprintf(in, sizeof in, pattern, k);
    text_length = 0;
    if (mode == Mode::check)
        return;
    file_is_open = std::freopen(in, "w", stdout) != nullptr;
    if (!file_is_open)
        report(in, open_failure_reason());
}

void print_number(const char *format, std::int32_t value)
{
    if (mode == Mode::write) {
        // After a failed opening standard output is closed: the text goes nowhere.
        if (file_is_open)
            std::printf(format, value);
        return;
    }
    const int length = std::snprintf(text + text_length, sizeof text - text_length, format, value);
    if (length > 0)
        text_length = std::min(text_length + static_cast<std::size_t>(length), text_capacity);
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
#define GRADEGEN_MORE "More in README.md, which comes with gradegen.exe.\n"
#else
#define GRADEGEN_HELP_WORDS "-h | --help"
#define GRADEGEN_HELP_OPTIONS "  -h, --help      show this help and write no file\n"
#define GRADEGEN_MORE                                                                              \
    "Manual: man gradegen, or man -l FILE on the gradegen.1 of a build or tarball.\n"
#endif

static const char usage[] =
    "Usage: gradegen [--check | " GRADEGEN_HELP_WORDS " | --version]\n"
    "Writes the grading data of tests 6 to 10 into the current folder: the input\n"
    "files .6.in to .10.in and the expected-output files .6.out to .10.out.\n"
    "Files of those names are replaced; a name that is a link is written through\n"
    "to the file it leads to. No other name is written.\n"
    "\n"
    "      --check     compare the ten files in the current folder with the data,\n"
    "                  byte for byte, and change nothing: \"NAME: OK\" for each\n"
    "                  right file, a report on standard error for each other "
    "one\n" GRADEGEN_HELP_OPTIONS "      --version   show the version and write no file\n"
    "\n"
    "Other words are ignored, but one that looks like an option and is none of\n"
    "these is refused. Exit status: 0 when all ten files were written (with\n"
    "--check: are right), 1 when at least one was not, 2 for an unknown option;\n"
    "each failure is reported on standard error.\n" GRADEGEN_MORE;

static const char version[] =
    "gradegen " GRADEGEN_VERSION "\n" GRADEGEN_COPYRIGHT "\n"
    "MIT License: you may use, change and pass it on; there is NO WARRANTY.\n";

// What a command line asks for: the data, written or checked, or a text in
// their place; or nothing, for an option that gradegen does not know.
struct Request {
    Mode mode = Mode::write;
    const char *text = nullptr;
    const char *unknown_option = nullptr;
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

// The first option that the program knows wins; words after "--" are not
// options.
static Request requested(int argc, char **argv)
{
    Request request;
    bool known = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--")
            break;
        Request asked;
        if (asks_for_help(word))
            asked.text = usage;
        else if (word == "--version")
            asked.text = version;
        else if (word == "--check")
            asked.mode = Mode::check;
        else if (looks_like_option(word))
            return Request{Mode::write, nullptr, argv[i]};
        else
            continue;
        if (!known)
            request = asked;
        known = true;
    }
    return request;
}

int main(int argc, char **argv)
{
    const Request request = requested(argc, argv);
    if (request.unknown_option != nullptr) {
        (void)std::fprintf(stderr,
                           "gradegen: unknown option '%s'\n"
                           "Try 'gradegen --help' for more information.\n",
                           request.unknown_option);
        return 2;
    }
    if (request.text != nullptr) {
        (void)std::fputs(request.text, stdout);
        if (!written_out(stdout))
            report_failure("standard output", errno);
        return exit_status;
    }
    mode = request.mode;
    for (std::int32_t k = 6; k <= 10; ++k) {
        open_test_file(".%d.in", k);
        const std::int32_t n = 2;
        write_case(n);
        write_answer(k, n);
    }
    // The end of the process would close the last file without a check.
    finish_test_file();
    // The list of checked files may fail to reach the console, too.
    if (mode == Mode::check && !written_out(stdout))
        report_failure("standard output", errno);
    return exit_status;
}
