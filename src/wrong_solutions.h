// The problem's usual wrong solutions: what each answers for a case, and a
// small case that tells it apart from the reference answer.
#pragma once

#include "problem.h"

#include <cstddef>
#include <cstdint>

struct WrongSolution {
    // Its name as gradegen --strength prints it.
    const char *name;
    // What it answers for a case that --answer takes, in the 32-bit
    // arithmetic of a solution in C (16 bits where it says so), which wraps.
    std::int64_t (*answer)(const Case &test_case);
    // The smallest input of the one form that it answers wrongly.
    Case catching;
};

// Room for the catalogue, as a run keeps what each of its tests catches.
constexpr std::size_t most_wrong_solutions = 32;

extern const WrongSolution wrong_solutions[];
extern const std::size_t wrong_solution_count;

// Tests that each catch several entries at once, tried before the entries'
// own catching cases where a few tests are to catch the rest.
extern const Case broad_tests[];
extern const std::size_t broad_test_count;
