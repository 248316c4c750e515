// The tests that --strength suggests, and the commands that add them.
#include "suggested_tests.h"

#include "platform.h"
#include "ten_files.h"
#include "test_names.h"

#include <cstdio>
#include <cstring>

namespace {

// The first number past `after` that is not one of the ten's and whose
// input and answer are both free, so that the test's command replaces
// nothing.
int next_free_number(int after)
{
    for (int k = after + 1;; ++k)
        if (!is_one_of_the_ten(k) && !anything_at(numbered_input(k).bytes) &&
            !anything_at(numbered_answer(k).bytes))
            return k;
}

// The three lines of a case, its values apart by spaces.
struct CaseLines {
    char text[3][sizeof "-2147483648 " * most_values] = {};
};

CaseLines case_lines(const Case &test_case)
{
    CaseLines lines;
    (void)put_decimal(lines.text[0], test_case.n);
    const std::int32_t *const rows[] = {test_case.A, test_case.B};
    for (int row = 0; row < 2; ++row) {
        char *at = lines.text[row + 1];
        for (std::int32_t j = 1; j <= test_case.n; ++j) {
            if (j > 1)
                *at++ = ' ';
            at = put_decimal(at, rows[row][j]);
        }
    }
    return lines;
}

} // namespace

bool same_case(const Case &a, const Case &b)
{
    if (a.n != b.n)
        return false;
    for (std::int32_t j = 1; j <= a.n; ++j)
        if (a.A[j] != b.A[j] || a.B[j] != b.B[j])
            return false;
    return true;
}

int number_for(Suggestions &suggestions, const Case &test_case)
{
    for (std::size_t i = 0; i < suggestions.count; ++i)
        if (same_case(suggestions.cases[i], test_case))
            return suggestions.numbers[i];
    suggestions.last_number = next_free_number(suggestions.last_number);
    if (suggestions.count < most_suggestions) {
        suggestions.cases[suggestions.count] = test_case;
        suggestions.numbers[suggestions.count++] = suggestions.last_number;
    }
    return suggestions.last_number;
}

void make_test_command(const Run &run, const Case &test_case, int number, TestCommand &command)
{
    const NumberedName name = numbered_input(number);
    // The path in room of the program's own, as it is large for a stack.
    static FileName path;
    path_from_user(run, name.bytes, path);
    const CaseLines lines = case_lines(test_case);
    const char *const line_texts[] = {lines.text[0], lines.text[1], lines.text[2]};
    const std::size_t length = file_writing_command(line_texts, 3, run.settings.line_ends,
                                                    path.bytes, command.text, sizeof command.text);
    if (length < sizeof command.text)
        (void)std::snprintf(command.text + length, sizeof command.text - length,
                            " && gradegen%s%s --answer %s", run.folder_options,
                            line_ends_option(run), name.bytes);
}
