// Shared between the driver (gradegen.cpp) and the reference answer (answer.cpp).
#pragma once

#include <cstdint>
#include <type_traits>

// Every number is printed with "%d".
static_assert(std::is_same<std::int32_t, int>::value, "int must be 32 bits wide");

// The rows of the current case, at positions 1 to n; position 0 is never used.
extern std::int32_t A[15];
extern std::int32_t B[15];

// The name of the file that standard output was last pointed at, sized for
// the longest name.
extern char in[sizeof ".10.out"];

// Points standard output at the file named by `pattern` with the test number
// k, created or emptied. A file that fails is reported on standard error and
// its text is then dropped; the run goes on.
void open_test_file(const char *pattern, std::int32_t k);

// Prints one number into the current test file, if it is open.
void print_number(const char *format, std::int32_t value);

// Draws the case of one test into A and B and writes it as an input file.
void write_case(std::int32_t n);

// The answer to the case held at positions 1 to n of A and B.
std::int32_t reference_answer(std::int32_t n);

// Writes the expected-output file of test k.
void write_answer(std::int32_t k, std::int32_t n);
