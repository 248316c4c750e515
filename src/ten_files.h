// The ten files of tests 6 to 10: the steps that make each test's case and
// text and write or check its two files (ten_files.cpp), which the driver
// (gradegen.cpp), the reference answer's step (answer.cpp) and --strength
// take.
#pragma once

#include "problem.h"
#include "run.h"

#include <cstdint>
#include <random>

// The tests whose files a run writes or checks: an input file and an
// expected-output file each.
constexpr std::int32_t first_test = 6;
constexpr std::int32_t last_test = 10;
constexpr int test_file_count = 2 * (last_test - first_test + 1);

// A pass over the ten files: the run, the current test's case, and the
// name and text of its current file, whether that is written or checked.
struct TestSet {
    Run &run;
    Case test_case;
    // The C++ standard fixes this engine's sequence, unlike rand()'s, so the
    // data are the same on every platform. Default-constructed, its seed is
    // 1: the predictable sequence is the point.
    std::minstd_rand source;
    // The name of the current test file, sized for the longest name.
    char in[sizeof ".10.out"] = {};
    // The bytes of the current test file.
    char text[text_capacity] = {};
    std::size_t text_length = 0;
    // The names of the files done so far, in test order: what a written file
    // is remembered as, and what --check adds where all are missing.
    char names[test_file_count][sizeof ".10.out"] = {};
    int files_done = 0;
    // How many of the files checked are missing, and how many of those
    // stand beside their names without the full stop.
    int missing_files = 0;
    int missing_full_stops = 0;
    // How many input files are right, and how many are right but for line
    // ends that are all of the other kind, and the first of those.
    int inputs_right = 0;
    int inputs_with_other_line_ends = 0;
    char first_with_other_line_ends[sizeof ".10.in"] = {};
};

// Finishes the current file, writing or checking it, and starts the one
// named by `pattern` with the test number k.
void open_test_file(TestSet &set, const char *pattern, std::int32_t k);

// Adds a number in decimal to the text of the current test file, then
// `after`: "", " " or "\n", which becomes the line end of the settings.
void print_number(TestSet &set, std::int32_t value, const char *after);

// Draws the case of one test, with count n, and makes the input file's text.
void write_case(TestSet &set, std::int32_t n);

// Makes the expected-output file of test k.
void write_answer(TestSet &set, std::int32_t k);

// Finishes the last file, and says what --check sees where none of the ten
// is in the folder.
void finish_test_set(TestSet &set);
