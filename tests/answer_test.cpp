/*
 * Checks reference_answer against totals worked by hand. Each row of the table at the end becomes
 * one test, which passes its two vectors through answer_for into a Case counted from 1 and
 * compares the result. A separate test makes two calls in a row, to catch a total kept between
 * them.
 */
#include "problem.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

struct AnswerCase {
    // Also the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    // Both rows need the same length: n comes from `a` alone, and `b` is indexed up to it.
    std::vector<std::int32_t> a;
    std::vector<std::int32_t> b;
    std::int32_t expected;
};

void PrintTo(const AnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

// Puts the rows at positions 1 to n and junk around them, which the answer
// must not touch.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): A and B, as the problem orders them.
std::int32_t answer_for(const std::vector<std::int32_t> &a, const std::vector<std::int32_t> &b)
{
    Case test_case;
    test_case.n = static_cast<std::int32_t>(a.size());
    for (std::size_t j = 0; j < std::size(test_case.A); ++j)
        test_case.A[j] = test_case.B[j] = 7777;
    for (std::int32_t j = 1; j <= test_case.n; ++j) {
        test_case.A[j] = a[j - 1];
        test_case.B[j] = b[j - 1];
    }
    return reference_answer(test_case);
}

class ReferenceAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ReferenceAnswer, ComputesTheReducedSumOfProducts)
{
    EXPECT_EQ(answer_for(GetParam().a, GetParam().b), GetParam().expected);
}

TEST(ReferenceAnswerTotal, StartsEachTotalFromZero)
{
    ASSERT_EQ(answer_for({3, 3}, {100, 100}), 600);
    // A total left over from the call above would give 700 here.
    EXPECT_EQ(answer_for({1, 0}, {100, 100}), 100);
}

// The sums straddle the limit: 99 * 101 = 9999 stays, while 50 * 100 twice makes 10000 and gives
// 9000.
INSTANTIATE_TEST_SUITE_P(
    Totals, ReferenceAnswer,
    testing::Values(AnswerCase{"AllZero", {0, 0}, {100, 100}, 0},
                    AnswerCase{"LargestGeneratedCase", {3, 3}, {100, 100}, 600},
                    AnswerCase{"NineThousandNineHundredNinetyNineIsKept", {99}, {101}, 9999},
                    AnswerCase{"TenThousandIsReduced", {100}, {100}, 9000},
                    AnswerCase{"TenThousandOverTwoPositions", {50, 50}, {100, 100}, 9000},
                    AnswerCase{
                        "FourteenPositions",
                        {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2},
                        {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
                        2100},
                    AnswerCase{"EmptyCase", {}, {}, 0}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

} // namespace
