// The problem that the data are for: a case, and its reference answer.
#pragma once

#include "vocabulary.h"

#include <cstdint>

// A case: the count n and the rows A and B, at positions 1 to n; position 0
// is never used.
struct Case {
    std::int32_t n = 0;
    std::int32_t A[most_values + 1] = {};
    std::int32_t B[most_values + 1] = {};
};

// The sum of A[j]*B[j], less 1000 when the sum is greater than 9999.
std::int32_t reference_answer(const Case &test_case);
