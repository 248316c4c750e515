// Shared between the driver (gradegen.cpp), the reference answer (answer.cpp)
// and the check of a folder (check.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Every number is printed with "%d".
static_assert(std::is_same<std::int32_t, int>::value, "int must be 32 bits wide");

// The rows of the current case, at positions 1 to n; position 0 is never used.
extern std::int32_t A[15];
extern std::int32_t B[15];

// The name of the file that standard output was last pointed at, sized for
// the longest name.
extern char in[sizeof ".10.out"];

// Starts the file named by `pattern` with the test number k, after
// finishing the one before. When writing, standard output is pointed at it,
// created or emptied; when checking (gradegen --check), it is compared with
// its text once that is complete. A file that fails is reported on standard
// error, and the run goes on.
void open_test_file(const char *pattern, std::int32_t k);

// Prints one number into the current test file, or, when checking, into
// its text.
void print_number(const char *format, std::int32_t value);

// Draws the case of one test into A and B and writes it as an input file.
void write_case(std::int32_t n);

// The answer to the case held at positions 1 to n of A and B.
std::int32_t reference_answer(std::int32_t n);

// Writes the expected-output file of test k.
void write_answer(std::int32_t k, std::int32_t n);

// Why a data file could not be opened, as the platform says it; called
// right after the failure.
const char *open_failure_reason();

// The most text that one test file holds, with '\n' for each line end: a
// case has at most 14 values a row, each at most 11 characters and a
// separator.
constexpr std::size_t text_capacity = 2 * 14 * 12 + 16;

// Why the file `name` does not hold `text` as gradegen writes it on this
// platform; null when it does.
const char *file_difference(const char *name, std::string_view text);
