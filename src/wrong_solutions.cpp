// The catalogue of wrong solutions that setters of this problem meet, in
// the order in which gradegen --strength lists them. Each answers as a
// solution written in C would, with the reference's rule (less 1000 above
// 9999) but where its name says otherwise.
#include "wrong_solutions.h"

#include <cstdint>
#include <iterator>

namespace {

// A value kept in 32 bits, as int keeps it, wrapping past them.
std::int32_t wrapped(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int16_t wrapped_16(std::int64_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int64_t reduced(std::int64_t total)
{
    return total > 9999 ? wrapped(total - 1000) : total;
}

std::int64_t multiplies_the_sums(const Case &c)
{
    std::int32_t sum_a = 0;
    std::int32_t sum_b = 0;
    for (std::int32_t j = 1; j <= c.n; ++j) {
        sum_a = wrapped(std::int64_t{sum_a} + c.A[j]);
        sum_b = wrapped(std::int64_t{sum_b} + c.B[j]);
    }
    return reduced(wrapped(std::int64_t{sum_a} * sum_b));
}

std::int64_t takes_every_b_as_100(const Case &c)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total = wrapped(total + std::int64_t{c.A[j]} * 100);
    return reduced(total);
}

// The words after the count, in order: row A, then row B.
std::int64_t word_of(const Case &c, std::int32_t i)
{
    if (i <= c.n)
        return c.A[i];
    if (i <= 2 * c.n)
        return c.B[i - c.n];
    return 0;
}

std::int64_t reads_two_values_a_row(const Case &c)
{
    const std::int32_t total = wrapped(wrapped(word_of(c, 1) * word_of(c, 3)) +
                                       std::int64_t{wrapped(word_of(c, 2) * word_of(c, 4))});
    return reduced(total);
}

// The sum of the products from position `first` to `last`.
std::int32_t products(const Case &c, std::int32_t first, std::int32_t last)
{
    std::int32_t total = 0;
    for (std::int32_t j = first; j <= last; ++j)
        total = wrapped(total + std::int64_t{wrapped(std::int64_t{c.A[j]} * c.B[j])});
    return total;
}

std::int64_t leaves_out_the_last_pair(const Case &c)
{
    return reduced(products(c, 1, c.n - 1));
}

std::int64_t leaves_out_the_first_pair(const Case &c)
{
    return reduced(products(c, 2, c.n));
}

std::int64_t adds_in_16_bits(const Case &c)
{
    std::int16_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total = wrapped_16(total + std::int64_t{wrapped_16(std::int64_t{c.A[j]} * c.B[j])});
    return reduced(total);
}

std::int64_t drops_the_signs(const Case &c)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j) {
        const std::int64_t a = c.A[j] < 0 ? -std::int64_t{c.A[j]} : c.A[j];
        const std::int64_t b = c.B[j] < 0 ? -std::int64_t{c.B[j]} : c.B[j];
        total = wrapped(total + std::int64_t{wrapped(wrapped(a) * std::int64_t{wrapped(b)})});
    }
    return reduced(total);
}

std::int64_t reduces_the_running_total(const Case &c)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j) {
        total = wrapped(total + std::int64_t{wrapped(std::int64_t{c.A[j]} * c.B[j])});
        if (total > 9999)
            total -= 1000;
    }
    return total;
}

std::int64_t never_subtracts(const Case &c)
{
    return products(c, 1, c.n);
}

std::int64_t subtracts_at_9999(const Case &c)
{
    const std::int32_t total = products(c, 1, c.n);
    return total >= 9999 ? wrapped(std::int64_t{total} - 1000) : total;
}

std::int64_t subtracts_only_above_10000(const Case &c)
{
    const std::int32_t total = products(c, 1, c.n);
    return total > 10000 ? wrapped(std::int64_t{total} - 1000) : total;
}

std::int64_t always_subtracts(const Case &c)
{
    return wrapped(std::int64_t{products(c, 1, c.n)} - 1000);
}

// Subtracted until the total is 9999 or less, in one step: the loop of such
// a solution may run two million times.
std::int64_t keeps_subtracting(const Case &c)
{
    const std::int64_t total = products(c, 1, c.n);
    if (total <= 9999)
        return total;
    return total - 1000 * ((total - 9999 + 999) / 1000);
}

std::int64_t takes_b1_for_every_pair(const Case &c)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total = wrapped(total + std::int64_t{wrapped(std::int64_t{c.A[j]} * c.B[1])});
    return reduced(total);
}

std::int64_t pairs_a_with_b_reversed(const Case &c)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total = wrapped(total + std::int64_t{wrapped(std::int64_t{c.A[j]} * c.B[c.n + 1 - j])});
    return reduced(total);
}

std::int64_t applies_the_rule_to_each_product(const Case &c)
{
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total = wrapped(total + reduced(wrapped(std::int64_t{c.A[j]} * c.B[j])));
    return total;
}

// A float holds 24 bits of a value: past 2^24 the sum is rounded.
std::int64_t adds_in_a_float(const Case &c)
{
    float total = 0.0F;
    for (std::int32_t j = 1; j <= c.n; ++j)
        total += static_cast<float>(wrapped(std::int64_t{c.A[j]} * c.B[j]));
    if (total > 9999.0F)
        total -= 1000.0F;
    return static_cast<std::int64_t>(total);
}

// Each row read as a line, of which only the first two values are taken.
std::int64_t reads_two_values_a_line(const Case &c)
{
    return reduced(products(c, 1, c.n < 2 ? c.n : 2));
}

std::int64_t applies_the_rule_to_the_sum_of_a(const Case &c)
{
    std::int32_t sum_a = 0;
    for (std::int32_t j = 1; j <= c.n; ++j)
        sum_a = wrapped(std::int64_t{sum_a} + c.A[j]);
    const std::int32_t total = products(c, 1, c.n);
    return sum_a > 9999 ? wrapped(std::int64_t{total} - 1000) : total;
}

std::int64_t drops_the_sign_of_the_total(const Case &c)
{
    const std::int64_t total = products(c, 1, c.n);
    return reduced(wrapped(total < 0 ? -total : total));
}

std::int64_t compares_the_total_as_unsigned(const Case &c)
{
    const std::int32_t total = products(c, 1, c.n);
    return static_cast<std::uint32_t>(total) > 9999U ? wrapped(std::int64_t{total} - 1000) : total;
}

// Rows of room for 10 values, read as far as there is room: past 10 pairs
// the B row is read from the rest of row A.
std::int64_t has_room_for_10_values_a_row(const Case &c)
{
    constexpr std::int32_t room = 10;
    const std::int32_t kept = c.n < room ? c.n : room;
    std::int32_t total = 0;
    for (std::int32_t j = 1; j <= kept; ++j)
        total = wrapped(total + std::int64_t{wrapped(std::int64_t{c.A[j]} * word_of(c, kept + j))});
    return reduced(total);
}

} // namespace

// Each catching case is n, then A and B from position 1 on.
constexpr WrongSolution wrong_solutions[] = {
    {"multiplies the sums", multiplies_the_sums, Case{2, {0, 1, 0}, {0, 0, 1}}},
    {"takes every B as 100", takes_every_b_as_100, Case{1, {0, 1}, {0, 1}}},
    {"reads two values a row", reads_two_values_a_row, Case{1, {0, 1}, {0, 1}}},
    {"leaves out the last pair", leaves_out_the_last_pair, Case{1, {0, 1}, {0, 1}}},
    {"leaves out the first pair", leaves_out_the_first_pair, Case{1, {0, 1}, {0, 1}}},
    {"adds in 16 bits", adds_in_16_bits, Case{1, {0, 32768}, {0, 1}}},
    {"drops the signs", drops_the_signs, Case{1, {0, -1}, {0, 1}}},
    {"reduces the running total", reduces_the_running_total, Case{2, {0, 10000, 1000}, {0, 1, 1}}},
    {"never subtracts 1000", never_subtracts, Case{1, {0, 10000}, {0, 1}}},
    {"subtracts at 9999 already", subtracts_at_9999, Case{1, {0, 9999}, {0, 1}}},
    {"subtracts only above 10000", subtracts_only_above_10000, Case{1, {0, 10000}, {0, 1}}},
    {"always subtracts 1000", always_subtracts, Case{1, {0, 1}, {0, 1}}},
    {"keeps subtracting 1000 while above 9999", keeps_subtracting, Case{1, {0, 11000}, {0, 1}}},
    {"takes B[1] for every pair", takes_b1_for_every_pair, Case{2, {0, 1, 1}, {0, 1, 2}}},
    {"pairs A with B reversed", pairs_a_with_b_reversed, Case{2, {0, 1, 0}, {0, 0, 1}}},
    {"applies the rule to each product", applies_the_rule_to_each_product,
     Case{2, {0, 5000, 5000}, {0, 1, 1}}},
    {"adds in a float", adds_in_a_float, Case{1, {0, 16777217}, {0, 1}}},
    {"reads the first two values of each line", reads_two_values_a_line,
     Case{3, {0, 1, 1, 1}, {0, 1, 1, 1}}},
    {"applies the rule to the sum of A", applies_the_rule_to_the_sum_of_a,
     Case{1, {0, 1}, {0, 10000}}},
    {"drops the sign of the total", drops_the_sign_of_the_total, Case{1, {0, -1}, {0, 1}}},
    {"compares the total as unsigned", compares_the_total_as_unsigned, Case{1, {0, -1}, {0, 1}}},
    {"has room for 10 values a row", has_room_for_10_values_a_row,
     Case{11, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
};

static_assert(std::size(wrong_solutions) <= most_wrong_solutions, "room for the catalogue");

const std::size_t wrong_solution_count = std::size(wrong_solutions);

// A total at the rule's edge, one past it with B values that differ, a
// total whose reduction ends above 9999, values past 16 bits with a
// negative one, and a total past what a float holds whole, from a small A.
constexpr Case broad_tests[] = {
    Case{1, {0, 1}, {0, 16777217}},     Case{1, {0, 9999}, {0, 1}},
    Case{2, {0, 1, 9999}, {0, 1, 1}},   Case{2, {0, 10000, 1000}, {0, 1, 1}},
    Case{2, {0, -1, 32768}, {0, 1, 2}},
};

const std::size_t broad_test_count = std::size(broad_tests);
