// The edges of the form, in the order in which gradegen --strength lists
// those that no test tries. Sums are worked out in 64 bits, past any that
// a case's products can reach.
#include "form_edges.h"

#include <cstdint>
#include <iterator>

namespace {

std::int64_t sum_of_products(const Case &c)
{
    std::int64_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total += std::int64_t{c.A[j]} * c.B[j];
    return total;
}

// Whether any value of either row meets `rule`.
template <typename Rule> bool any_value(const Case &c, Rule rule)
{
    for (std::int32_t j = 1; j <= c.n; ++j)
        if (rule(c.A[j]) || rule(c.B[j]))
            return true;
    return false;
}

bool has_no_pairs(const Case &c)
{
    return c.n == 0;
}

bool has_the_most_pairs(const Case &c)
{
    return c.n == static_cast<std::int32_t>(most_values);
}

bool has_b_values_that_differ(const Case &c)
{
    for (std::int32_t j = 2; j <= c.n; ++j)
        if (c.B[j] != c.B[1])
            return true;
    return false;
}

bool has_a_negative_value(const Case &c)
{
    return any_value(c, [](std::int32_t value) { return value < 0; });
}

bool has_a_value_past_16_bits(const Case &c)
{
    return any_value(c, [](std::int32_t value) { return value > 32767 || value < -32768; });
}

bool sums_to_9999(const Case &c)
{
    return sum_of_products(c) == 9999;
}

bool sums_to_10000(const Case &c)
{
    return sum_of_products(c) == 10000;
}

bool sums_near_the_end_of_32_bits(const Case &c)
{
    const std::int64_t total = sum_of_products(c);
    return total >= std::int64_t{2147483647} - 1000 ||
           total <= std::int64_t{-2147483647} - 1 + 1000;
}

} // namespace

constexpr FormEdge form_edges[] = {
    {"n = 0", "n of 0 and two empty rows", has_no_pairs},
    {"n = " MOST_VALUES_IN_WORDS, "n of " MOST_VALUES_IN_WORDS ", the most values a row holds",
     has_the_most_pairs},
    {"B values that differ", "two values of B that differ", has_b_values_that_differ},
    {"a negative value", "a value below 0", has_a_negative_value},
    {"a value past 16 bits", "a value above 32767 or below -32768", has_a_value_past_16_bits},
    {"a sum of 9999", "products that add up to 9999, the largest sum that is answered as it is",
     sums_to_9999},
    {"a sum of 10000", "products that add up to 10000, the smallest that loses 1000",
     sums_to_10000},
    {"a sum near the end of 32 bits",
     "products that add up to within 1000 of 2147483647 or of -2147483648",
     sums_near_the_end_of_32_bits},
};

static_assert(std::size(form_edges) <= most_form_edges, "room for every edge");

const std::size_t form_edge_count = std::size(form_edges);
