// gradegen: writes the grading data of tests 6 to 10 into the working directory,
// each test as an input file .k.in and an expected-output file .k.out.
#include "gradegen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#ifdef _WIN32
#include <io.h>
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

static bool file_is_open = false;
static int exit_status = 0;

static void report_failure(const char *name, int error)
{
    // Some C runtimes flag a failed write without setting errno.
    const char *reason = error != 0 ? std::strerror(error) : "write error";
    // A report that cannot be written has nowhere else to go; the status says it.
    (void)std::fprintf(stderr, "gradegen: %s: %s\n", name, reason);
    exit_status = 1;
}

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

static void finish_test_file()
{
    if (file_is_open && !written_out(stdout))
        report_failure(in, errno);
}

void open_test_file(const char *pattern, std::int32_t k)
{
    finish_test_file();
    // `in` holds the longest name, so nothing is ever cut.
    (void)std::snprintf(in, sizeof in, pattern, k);
    file_is_open = std::freopen(in, "w", stdout) != nullptr;
    if (!file_is_open)
        report_failure(in, errno);
}

void print_number(const char *format, std::int32_t value)
{
    // After a failed opening standard output is closed: the text goes nowhere.
    if (file_is_open)
        std::printf(format, value);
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
#define GRADEGEN_HELP_OPTIONS "  -h, --help, /?  show this help and write no file\n"
#define GRADEGEN_MORE "More in README.md, beside gradegen.exe.\n"
#else
#define GRADEGEN_HELP_OPTIONS "  -h, --help      show this help and write no file\n"
#define GRADEGEN_MORE "More in the manual: man gradegen\n"
#endif

static const char usage[] =
    "Usage: gradegen [--help | --version]\n"
    "Writes the grading data of tests 6 to 10 into the current folder: the input\n"
    "files .6.in to .10.in and the expected-output files .6.out to .10.out.\n"
    "Files of those names are replaced; no other file is touched.\n"
    "\n" GRADEGEN_HELP_OPTIONS "      --version   show the version and write no file\n"
    "\n"
    "Any other argument is ignored. Exit status: 0 when all ten files were\n"
    "written, 1 when one could not be; each failure is reported on standard error.\n" GRADEGEN_MORE;

static const char version[] =
    "gradegen " GRADEGEN_VERSION "\n" GRADEGEN_COPYRIGHT "\n"
    "MIT License: you may use, change and pass it on; there is NO WARRANTY.\n";

// The text that a command line asks for in place of the data, or null. The
// first option that the program knows wins; any other argument is ignored.
static const char *requested_text(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h")
            return usage;
#ifdef _WIN32
        if (word == "/?")
            return usage;
#endif
        if (word == "--version")
            return version;
    }
    return nullptr;
}

int main(int argc, char **argv)
{
    if (const char *text = requested_text(argc, argv)) {
        (void)std::fputs(text, stdout);
        if (!written_out(stdout))
            report_failure("standard output", errno);
        return exit_status;
    }
    for (std::int32_t k = 6; k <= 10; ++k) {
        open_test_file(".%d.in", k);
        const std::int32_t n = 2;
        write_case(n);
        write_answer(k, n);
    }
    // The end of the process would close the last file without a check.
    finish_test_file();
    return exit_status;
}
