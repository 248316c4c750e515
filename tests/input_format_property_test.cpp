// --answer's reading of inputs, held to an oracle written apart from it: a
// format check by regular expressions and 64-bit arithmetic. Valid inputs
// made from a seed must be answered as the oracle answers them; copies
// damaged at random must be answered where the oracle finds them valid,
// and otherwise refused with a reason that names a line and a column.
// Rounds go on for a time budget, so that a loaded machine runs fewer.
#include "input_format.h"
#include "input_oracle.h"
#include "problem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// A valid input with n values a row, its values of every size whose sum fits.
std::string valid_input(std::mt19937_64 &random, const std::string &line_end)
{
    const std::size_t n = random() % 15;
    const std::int64_t scales[] = {4, 200, 70000, 3000000000LL};
    std::string text = std::to_string(n) + line_end;
    std::vector<std::int64_t> a(n);
    std::vector<std::int64_t> b(n);
    for (int attempt = 0;; ++attempt) {
        const std::int64_t scale = scales[attempt > 20 ? 0 : random() % 4];
        for (std::size_t j = 0; j < n; ++j) {
            a[j] =
                static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(scale)) - scale / 2;
            b[j] =
                static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(scale)) - scale / 2;
            a[j] = std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, a[j]));
            b[j] = std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, b[j]));
        }
        std::string rows[2];
        for (int r = 0; r < 2; ++r)
            for (std::size_t j = 0; j < n; ++j)
                rows[r] += (j > 0 ? " " : "") + std::to_string(r == 0 ? a[j] : b[j]);
        std::string candidate = text;
        for (const std::string &line : rows)
            candidate.append(line).append(line_end);
        if (input_oracle::answer(candidate, line_end))
            return candidate;
    }
}

// The copy with one change at a random place: a byte put in, taken out or
// replaced, from the bytes that hand-written inputs go wrong with.
std::string damaged(std::string text, std::mt19937_64 &random)
{
    static const std::string bytes = std::string(" \t\r\n0123456789-+x\x1a") + '\0';
    const std::size_t p = text.empty() ? 0 : random() % (text.size() + 1);
    const char byte = bytes[random() % bytes.size()];
    switch (random() % 4) {
    case 0:
        text.insert(p, 1, byte);
        break;
    case 1:
        if (p < text.size())
            text.erase(p, 1);
        break;
    case 2:
        if (p < text.size())
            text[p] = byte;
        break;
    default:
        text.insert(0, "\xef\xbb\xbf");
        break;
    }
    return text;
}

// What the program makes of a text: its answer, or its reason.
struct Verdict {
    std::optional<std::int64_t> answer;
    std::string reason;
};

Verdict program_verdict(const std::string &text, LineEnds line_ends)
{
    Case test_case;
    FaultWords words;
    const InputFault fault = read_input_text(text, true, line_ends, test_case, words);
    if (fault.reason != nullptr)
        return {std::nullopt, fault.reason};
    return {reference_answer(test_case), ""};
}

TEST(InputFormatAgainstOracle, AnswersValidInputsAndRefusesOthersWithTrueClaims)
{
    // The seed is fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937_64 random(20261218);
    const auto budget = std::chrono::seconds(2);
    const auto start = std::chrono::steady_clock::now();
    const std::regex place(input_oracle::reason_form);
    int rounds = 0;
    int refused = 0;
    do {
        ++rounds;
        const LineEnds line_ends = random() % 2 == 0 ? LineEnds::lf : LineEnds::crlf;
        const std::string line_end(line_end_bytes(line_ends));
        const std::string valid = valid_input(random, line_end);
        const Verdict answered = program_verdict(valid, line_ends);
        ASSERT_EQ(answered.answer, input_oracle::answer(valid, line_end))
            << "valid input " << testing::PrintToString(valid) << ": " << answered.reason;

        const std::string copy = damaged(valid, random);
        const std::optional<std::int64_t> expected = input_oracle::answer(copy, line_end);
        const Verdict verdict = program_verdict(copy, line_ends);
        ASSERT_EQ(verdict.answer, expected)
            << "copy " << testing::PrintToString(copy) << ": " << verdict.reason;
        if (!expected) {
            ++refused;
            ASSERT_TRUE(std::regex_match(verdict.reason, place))
                << "copy " << testing::PrintToString(copy) << ": " << verdict.reason;
            ASSERT_EQ(input_oracle::broken_claim(copy, verdict.reason, line_end), "")
                << "copy " << testing::PrintToString(copy) << ": " << verdict.reason;
        }
    } while (std::chrono::steady_clock::now() - start < budget);
    EXPECT_GT(refused, 0) << "of " << rounds << " damaged copies";
}

// The read limit lets the longest right input through whole, and a file
// cut at the limit is refused: a right input there goes on past it.
TEST(InputFormat, ReadsTheLongestInputWholeAndRefusesOneCutAtTheLimit)
{
    // Values of eleven characters whose products and running sum fit.
    std::string a_row;
    std::string b_row;
    for (int j = 0; j < 14; ++j) {
        a_row += std::string(j > 0 ? " " : "") + (j % 2 == 0 ? "2147483647" : "-2147483648");
        b_row += std::string(j > 0 ? " " : "") + "1";
    }
    const std::string longest = "14\r\n" + a_row + "\r\n" + b_row + "\r\n";
    Case test_case;
    FaultWords words;
    EXPECT_EQ(read_input_text(longest, true, LineEnds::crlf, test_case, words).reason, nullptr);
    EXPECT_EQ(test_case.A[2], -2147483648LL);
    ASSERT_LT(longest.size(), input_read_limit);
    std::string cut = longest;
    cut.resize(input_read_limit, ' ');
    EXPECT_NE(read_input_text(cut, false, LineEnds::crlf, test_case, words).reason, nullptr);
}

} // namespace
