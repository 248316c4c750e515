// The program's own decimal writer, held against the C++ library's: at the
// edges of each width that the program writes, and at random values.
#include "vocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

std::string written(std::int64_t value)
{
    char digits[sizeof "-9223372036854775808"] = {};
    const char *const end = put_decimal(digits, value);
    return {digits, static_cast<std::size_t>(end - digits)};
}

TEST(Decimal, WritesTheEdgesOfEachWidth)
{
    using int32 = std::numeric_limits<std::int32_t>;
    using int64 = std::numeric_limits<std::int64_t>;
    for (const std::int64_t value :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{9}, std::int64_t{10}, std::int64_t{-10},
          std::int64_t{9999}, std::int64_t{10000}, std::int64_t{int32::min()},
          std::int64_t{int32::max()}, int64::min(), int64::max(), int64::min() + 1})
        EXPECT_EQ(written(value), std::to_string(value));
}

TEST(Decimal, WritesRandomValues)
{
    // The seed is fixed, so that a failure comes back on every run.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937_64 random(20270102);
    for (int i = 0; i < 10000; ++i) {
        // Of every length, not only the longest.
        const auto value = static_cast<std::int64_t>(random()) >> (random() % 64);
        ASSERT_EQ(written(value), std::to_string(value));
        EXPECT_EQ(decimal(value).digits, std::to_string(value));
    }
}

} // namespace
