// The problem's reference solution, and the expected-output file of each of
// the ten tests.
#include "ten_files.h"

std::int32_t reference_answer(const Case &test_case)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= test_case.n; ++j)
        total += test_case.A[j] * test_case.B[j];
    return total > 9999 ? total - 1000 : total;
}

void write_answer(TestSet &set, std::int32_t k)
{
    open_test_file(set, ".%d.out", k);
    print_number(set, reference_answer(set.test_case), "");
}
