// The problem's reference solution.
#include "problem.h"

std::int32_t reference_answer(const Case &test_case)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= test_case.n; ++j)
        total += test_case.A[j] * test_case.B[j];
    return total > 9999 ? total - 1000 : total;
}
