// The case of the current test and the steps that write its files, shared
// by the driver and writer (gradegen.cpp) and the reference answer
// (answer.cpp).
#pragma once

#include "vocabulary.h"

#include <cstdint>

// The rows of the current case, at positions 1 to n; position 0 is never used.
extern std::int32_t A[most_values + 1];
extern std::int32_t B[most_values + 1];

// The tests whose files a run writes or checks: an input file and an
// expected-output file each.
constexpr std::int32_t first_test = 6;
constexpr std::int32_t last_test = 10;
constexpr int test_file_count = 2 * (last_test - first_test + 1);

// The name of the current test file, whether it is being written or
// checked, sized for the longest name.
extern char in[sizeof ".10.out"];

// Starts the file named by `pattern` with the test number k, after
// finishing the one before. When writing, standard output is pointed at it,
// and its text is written there whole once it is complete; when checking,
// the file is compared with that text. A file that fails is reported on
// standard error, and the run goes on.
void open_test_file(const char *pattern, std::int32_t k);

// Adds a number in decimal to the text of the current test file, then
// `after`: "", " " or "\n", which becomes the line end of the settings.
void print_number(std::int32_t value, const char *after);

// Draws the case of one test into A and B and writes it as an input file.
void write_case(std::int32_t n);

// The answer to the case held at positions 1 to n of A and B.
std::int32_t reference_answer(std::int32_t n);

// Writes the expected-output file of test k.
void write_answer(std::int32_t k, std::int32_t n);
