// The ten files of tests 6 to 10: their cases, drawn from a sequence that
// the C++ standard fixes, and their names and texts.
#include "ten_files.h"

#include <algorithm>
#include <initializer_list>
#include <random>

const char *const test_file_names[test_file_count] = {
    ".6.in", ".6.out", ".7.in", ".7.out", ".8.in", ".8.out", ".9.in", ".9.out", ".10.in", ".10.out",
};

Case test_case(std::int32_t k)
{
    // Default-constructed, the engine's seed is 1, and its sequence is the
    // standard's, unlike rand()'s: the predictable sequence is the point.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::minstd_rand source;
    source.discard(static_cast<unsigned long long>(k - first_test) * values_per_test);
    Case drawn;
    drawn.n = values_per_test;
    for (std::int32_t j = 1; j <= drawn.n; ++j) {
        drawn.A[j] = static_cast<std::int32_t>(source()) % 4;
        drawn.B[j] = 100;
    }
    return drawn;
}

// Adds `value` in decimal and then `after`, a space or a line end.
static void add_number(FileText &text, std::int32_t value, std::string_view after)
{
    // The text has room for the longest case.
    char *next = put_decimal(text.bytes + text.length, value);
    next = std::copy(after.begin(), after.end(), next);
    text.length = static_cast<std::size_t>(next - text.bytes);
}

FileText input_text(const Case &test_case, LineEnds line_ends)
{
    FileText text;
    const std::string_view line_end = line_end_bytes(line_ends);
    add_number(text, test_case.n, line_end);
    for (const std::int32_t *row : {test_case.A, test_case.B}) {
        for (std::int32_t j = 1; j <= test_case.n; ++j)
            add_number(text, row[j], j < test_case.n ? " " : line_end);
        // A row of no values is a line all the same.
        if (test_case.n == 0)
            text.length = static_cast<std::size_t>(
                std::copy(line_end.begin(), line_end.end(), text.bytes + text.length) - text.bytes);
    }
    return text;
}

TestFile test_file(int i, LineEnds line_ends)
{
    const Case drawn = test_case(first_test + i / 2);
    TestFile file{test_file_names[i], i % 2 == 0, {}};
    if (file.is_input)
        file.text = input_text(drawn, line_ends);
    else
        add_number(file.text, reference_answer(drawn), "");
    return file;
}
