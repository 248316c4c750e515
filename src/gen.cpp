// gen: writes the grading data of tests 6 to 10 into the working directory,
// each test as an input file .k.in and an expected-output file .k.out.
#include "gen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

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

static void report_failure(int error)
{
    // Some C runtimes flag a failed write without setting errno.
    const char *reason = error != 0 ? std::strerror(error) : "write error";
    // A report that cannot be written has nowhere else to go; the status says it.
    (void)std::fprintf(stderr, "gen: %s: %s\n", in, reason);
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

// A full disk shows only when the buffered text is written out, so each file
// is flushed and checked before standard output leaves it.
static void finish_test_file()
{
    if (!file_is_open)
        return;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !file_system_keeps(stdout))
        report_failure(errno);
}

void open_test_file(const char *pattern, std::int32_t k)
{
    finish_test_file();
    // `in` holds the longest name, so nothing is ever cut.
    (void)std::snprintf(in, sizeof in, pattern, k);
    file_is_open = std::freopen(in, "w", stdout) != nullptr;
    if (!file_is_open)
        report_failure(errno);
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

int main()
{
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
