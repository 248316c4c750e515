// Random cases toward the edges of the form, and the shrinking of a case
// that catches a solution.
#include "test_search.h"

#include "input_format.h"
#include "ten_files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Values where solutions most often part from the reference: the ends of
// 16 and 32 bits, of a float's whole numbers, and of the rule's totals.
constexpr std::int32_t edge_values[] = {
    0,        1,        -1,         2,          9,
    10,       100,      999,        1000,       9999,
    10000,    10999,    11000,      32767,      32768,
    -32768,   -32769,   65535,      65536,      65537,
    16777216, 16777217, 1073741824, 2147483647, -2147483647 - 1,
};

// Totals that the last pair steers a case to.
constexpr std::int64_t edge_totals[] = {9999, 10000, 10001,      10999,        11000,
                                        0,    -1,    2147483647, -2147483648LL};

std::uint64_t below(Random &random, std::uint64_t bound)
{
    return next_random(random) % bound;
}

std::int32_t in_range(Random &random, std::int64_t least, std::int64_t most)
{
    return static_cast<std::int32_t>(
        least +
        static_cast<std::int64_t>(below(random, static_cast<std::uint64_t>(most - least + 1))));
}

std::int32_t random_value(Random &random)
{
    switch (below(random, 8)) {
    case 4:
    case 5:
        return in_range(random, -20, 20);
    case 6:
        return in_range(random, -10000, 10000);
    case 7:
        return in_range(random, INT32_MIN, INT32_MAX);
    default:
        return edge_values[below(random, std::size(edge_values))];
    }
}

std::int32_t random_count(Random &random)
{
    switch (below(random, 6)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return static_cast<std::int32_t>(most_values);
    default:
        return in_range(random, 2, most_values);
    }
}

// Makes the last pair bring the total to one of the rule's edges.
void steer_total(Random &random, Case &c)
{
    std::int64_t before = 0;
    for (std::int32_t j = 1; j < c.n; ++j)
        before += std::int64_t{c.A[j]} * c.B[j];
    const std::int64_t rest = edge_totals[below(random, std::size(edge_totals))] - before;
    if (c.n >= 1 && rest >= INT32_MIN && rest <= INT32_MAX) {
        c.A[c.n] = 1;
        c.B[c.n] = static_cast<std::int32_t>(rest);
    }
}

// The size of a case, in the order that made_small() makes it smaller:
// its pairs, then the characters of its values, then their magnitude.
struct Size {
    std::int32_t pairs;
    std::size_t characters;
    std::uint64_t magnitude;
};

Size size_of(const Case &c)
{
    Size size{c.n, 0, 0};
    for (std::int32_t j = 1; j <= c.n; ++j)
        for (const std::int32_t value : {c.A[j], c.B[j]}) {
            const Decimal text = decimal(value);
            size.characters += std::strlen(text.digits);
            size.magnitude += value < 0 ? 0 - static_cast<std::uint64_t>(std::int64_t{value})
                                        : static_cast<std::uint64_t>(value);
        }
    return size;
}

// The most values one step smaller than a value.
constexpr std::size_t most_value_steps = 16;

// The values one step smaller than `value`: 0, 1, -1, a tenth, a half, the
// value without its sign, and the value cut to each number of its leading
// digits (16777 to 10000, 16000, 16700, 16770).
std::size_t smaller_values(std::int32_t value, std::int32_t steps[most_value_steps])
{
    std::size_t count = 0;
    const auto add = [&](std::int64_t step) {
        if (step != value && step >= INT32_MIN && step <= INT32_MAX)
            steps[count++] = static_cast<std::int32_t>(step);
    };
    for (const std::int64_t step :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{value} / 10,
          std::int64_t{value} / 2, -std::int64_t{value}})
        add(step);
    for (std::int64_t unit = 10; unit <= 1000000000 && unit <= std::llabs(value); unit *= 10)
        add(std::int64_t{value} / unit * unit);
    return count;
}

// The most cases one step smaller than a case: a pair left out, or one of
// its values made smaller.
constexpr std::size_t most_steps = most_values + 2 * most_values * most_value_steps;

// The cases one step smaller than `c` that are within the form, the
// largest steps first.
std::size_t smaller_steps(const Case &c, Case steps[most_steps])
{
    std::size_t count = 0;
    const auto add = [&](const Case &step) {
        if (smaller(step, c) && within_form(step))
            steps[count++] = step;
    };
    for (std::int32_t left_out = c.n; left_out >= 1; --left_out) {
        Case step = c;
        std::copy(c.A + left_out + 1, c.A + c.n + 1, step.A + left_out);
        std::copy(c.B + left_out + 1, c.B + c.n + 1, step.B + left_out);
        step.A[c.n] = 0;
        step.B[c.n] = 0;
        --step.n;
        add(step);
    }
    for (std::int32_t j = 1; j <= c.n; ++j)
        for (const bool row_a : {true, false}) {
            std::int32_t values[most_value_steps];
            const std::size_t value_count = smaller_values(row_a ? c.A[j] : c.B[j], values);
            for (std::size_t k = 0; k < value_count; ++k) {
                Case step = c;
                (row_a ? step.A : step.B)[j] = values[k];
                add(step);
            }
        }
    return count;
}

// What a search's runs came to: how many, and whether the judge could run
// the solution.
struct Tally {
    std::size_t runs = 0;
    bool ran = true;
};

// The first of `count` cases, in order, that catches, or count.
std::size_t first_catching(const CatchJudge &judge, const Case cases[], std::size_t count,
                           Tally &tally)
{
    bool caught[search_batch];
    for (std::size_t start = 0; start < count; start += search_batch) {
        const std::size_t batch = std::min(search_batch, count - start);
        tally.runs += batch;
        if (!judge.judged(judge.context, cases + start, batch, caught)) {
            tally.ran = false;
            return count;
        }
        for (std::size_t i = 0; i < batch; ++i)
            if (caught[i])
                return start + i;
    }
    return count;
}

// The most runs that making a case small may take.
constexpr std::size_t most_shrinking_runs = 4000;

} // namespace

std::uint64_t next_random(Random &random)
{
    // splitmix64: small, and the same everywhere.
    std::uint64_t z = (random.state += 0x9e3779b97f4a7c15U);
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
    return z ^ (z >> 31U);
}

bool within_form(const Case &test_case)
{
    if (test_case.n < 0 || static_cast<std::size_t>(test_case.n) > most_values)
        return false;
    const FileText text = input_text(test_case, LineEnds::lf);
    Case read;
    FaultWords words;
    return !read_input_text(text.view(), true, LineEnds::lf, read, words).has_reason();
}

Case random_case(Random &random)
{
    Case c;
    c.n = random_count(random);
    for (std::int32_t j = 1; j <= c.n; ++j) {
        c.A[j] = random_value(random);
        c.B[j] = random_value(random);
    }
    if (below(random, 3) == 0)
        steer_total(random, c);
    // Halved until its products and totals fit, as 0 always does.
    while (!within_form(c))
        for (std::int32_t j = 1; j <= c.n; ++j) {
            c.A[j] /= 2;
            c.B[j] /= 2;
        }
    return c;
}

bool smaller(const Case &a, const Case &b)
{
    const Size size_a = size_of(a);
    const Size size_b = size_of(b);
    if (size_a.pairs != size_b.pairs)
        return size_a.pairs < size_b.pairs;
    if (size_a.characters != size_b.characters)
        return size_a.characters < size_b.characters;
    return size_a.magnitude < size_b.magnitude;
}

Case made_small(const CatchJudge &judge, const Case &found)
{
    Case current = found;
    // Large for a stack.
    static Case steps[most_steps];
    Tally tally;
    while (tally.runs < most_shrinking_runs) {
        const std::size_t count = smaller_steps(current, steps);
        const std::size_t first = first_catching(judge, steps, count, tally);
        if (first == count)
            break;
        current = steps[first];
    }
    return current;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the first cases, the tries, the seed.
Search searched(const CatchJudge &judge, const Case first[], std::size_t first_count,
                std::uint32_t tries, std::uint64_t seed)
{
    Search search;
    Random random{seed};
    // The cases tried first count among the tries.
    const std::size_t total = tries;
    Case batch[search_batch];
    Tally tally;
    for (std::size_t done = 0; done < total; done += search_batch) {
        const std::size_t count = std::min(search_batch, total - done);
        for (std::size_t i = 0; i < count; ++i)
            batch[i] = done + i < first_count ? first[done + i] : random_case(random);
        const std::size_t caught = first_catching(judge, batch, count, tally);
        search.ran = tally.ran;
        if (!search.ran)
            return search;
        if (caught < count) {
            search.found = true;
            search.found_case = batch[caught];
            search.small_case = made_small(judge, batch[caught]);
            return search;
        }
    }
    return search;
}
