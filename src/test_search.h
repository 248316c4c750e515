// The search for a test that catches a solution: random inputs within the
// form, drawn toward its edges, from a seed; then the first one found made
// small, while it still catches the solution.
#pragma once

#include "problem.h"

#include <cstddef>
#include <cstdint>

// The same numbers from the same seed, on every platform.
struct Random {
    std::uint64_t state;
};
std::uint64_t next_random(Random &random);

// A random case that --answer takes (n from 0 to the most, every product
// and running total within 32 bits), its values drawn toward the form's
// edges: no pairs or the most, values at 0 and 1, at the ends of 16 and 32
// bits, totals at the bounds of the rule.
Case random_case(Random &random);

// Whether a case is one that --answer takes, as it reads its input.
bool within_form(const Case &test_case);

// Tells, for each of `count` cases, whether it catches the solution
// searched for; false where the solution cannot be run at all.
struct CatchJudge {
    bool (*judged)(void *context, const Case cases[], std::size_t count, bool caught[]);
    void *context;
};

// How many cases the search gives the judge at once.
constexpr std::size_t search_batch = 16;

struct Search {
    bool found = false;
    // Whether the judge could run the solution.
    bool ran = true;
    Case found_case;
    Case small_case;
};

// Tries `tries` cases, taking the first that catches, and makes it small:
// first those that tend to catch (`first`, `first_count`), then random
// ones from `seed`.
Search searched(const CatchJudge &judge, const Case first[], std::size_t first_count,
                std::uint32_t tries, std::uint64_t seed);

// The case made smaller, step by step, while it still catches: fewer
// pairs, then fewer digits, then smaller values.
Case made_small(const CatchJudge &judge, const Case &found);

// Whether `a` is smaller than `b` in that order.
bool smaller(const Case &a, const Case &b);
