// The problem's reference solution: the sum of A[j]*B[j], less 1000 when the
// sum is greater than 9999.
#include "gradegen.h"

std::int32_t reference_answer(std::int32_t n)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= n; ++j)
        total += A[j] * B[j];
    return total > 9999 ? total - 1000 : total;
}

// The test number and the count, in the order in which the driver has them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void write_answer(std::int32_t k, std::int32_t n)
{
    open_test_file(".%d.out", k);
    print_number(reference_answer(n), "");
}
