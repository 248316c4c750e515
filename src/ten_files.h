// The ten files of tests 6 to 10: each test's case, the names of its two
// files, and the text of each file, from which writing, checking and
// --strength each make a loop over them.
#pragma once

#include "problem.h"
#include "vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr std::int32_t first_test = 6;
constexpr std::int32_t last_test = 10;
// The count n of every case of the ten.
constexpr std::int32_t values_per_test = 2;
constexpr int test_file_count = 2 * (last_test - first_test + 1);

// The names of the ten files in test order, each test's input and then its
// expected output.
extern const char *const test_file_names[test_file_count];

// Whether `k` is the number of one of the ten tests.
constexpr bool is_one_of_the_ten(std::int64_t k)
{
    return k >= first_test && k <= last_test;
}

// The case of test k, from first_test to last_test: the same on every run
// and platform.
Case test_case(std::int32_t k);

// The bytes of a test file.
struct FileText {
    char bytes[text_capacity] = {};
    std::size_t length = 0;

    std::string_view view() const { return {bytes, length}; }
};

// The input file of a case, its lines ended as `line_ends` says.
FileText input_text(const Case &test_case, LineEnds line_ends);

// File i of the ten, as test_file_names[i] names it, and its text.
struct TestFile {
    const char *name;
    bool is_input;
    FileText text;
};
TestFile test_file(int i, LineEnds line_ends);
