// gradegen --strength: the set of tests held against the catalogue of wrong
// solutions. A test catches a wrong solution where their answers differ.
// The tests are taken in the order in which a judge runs a setter's: the
// FILEs as given, then tests 6 to 10.
#include "strength.h"

#include "answer_inputs.h"
#include "command_line.h"
#include "form_edges.h"
#include "platform.h"
#include "problem.h"
#include "ten_files.h"
#include "test_names.h"
#include "vocabulary.h"
#include "wrong_solutions.h"

#include <cstdio>
#include <cstring>

namespace {

// The first test that catches a wrong solution, if any.
struct Catch {
    const char *test = nullptr;
    std::int64_t answer = 0;
    std::int64_t wrong = 0;
};

struct Judgement {
    Catch catches[most_wrong_solutions];
    std::size_t count = 0;
    bool tried[most_form_edges] = {};
};

void hold_against(Judgement &judgement, const char *test, const Case &test_case)
{
    for (std::size_t k = 0; k < form_edge_count; ++k)
        judgement.tried[k] = judgement.tried[k] || form_edges[k].tried_by(test_case);
    const std::int64_t answer = reference_answer(test_case);
    for (std::size_t i = 0; i < judgement.count; ++i) {
        Catch &found = judgement.catches[i];
        if (found.test != nullptr)
            continue;
        const std::int64_t wrong = wrong_solutions[i].answer(test_case);
        if (wrong != answer)
            found = {test, answer, wrong};
    }
}

bool same_case(const Case &a, const Case &b)
{
    if (a.n != b.n)
        return false;
    for (std::int32_t j = 1; j <= a.n; ++j)
        if (a.A[j] != b.A[j] || a.B[j] != b.B[j])
            return false;
    return true;
}

// The tests that the suggestions add, each an input of its own, numbered
// by the first numbers free in the folder: 1 to 5, as a setter's own tests
// are numbered, then from 11 on.
struct Suggestions {
    const Case *cases[most_wrong_solutions] = {};
    int numbers[most_wrong_solutions] = {};
    std::size_t count = 0;
    int last_number = 0;
};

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

int number_for(Suggestions &suggestions, const Case &test_case)
{
    for (std::size_t i = 0; i < suggestions.count; ++i)
        if (same_case(*suggestions.cases[i], test_case))
            return suggestions.numbers[i];
    suggestions.last_number = next_free_number(suggestions.last_number);
    suggestions.cases[suggestions.count] = &test_case;
    suggestions.numbers[suggestions.count++] = suggestions.last_number;
    return suggestions.last_number;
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

// Lists a wrong solution that the set lets through, with the command that
// adds `test_case`, a test that catches it, from where the user stands.
void list_let_through(Run &run, const WrongSolution &wrong, const Case &test_case, int number)
{
    const NumberedName name = numbered_input(number);
    // The path and the command in room of the program's own, as they are
    // large for a stack.
    static FileName path;
    if (std::strcmp(run.folder_path, ".") == 0)
        (void)std::snprintf(path.bytes, sizeof path.bytes, "%s", name.bytes);
    else
        (void)std::snprintf(path.bytes, sizeof path.bytes, "%s%c%s", run.folder_path,
                            path_separator, name.bytes);
    const CaseLines lines = case_lines(test_case);
    const char *const line_texts[] = {lines.text[0], lines.text[1], lines.text[2]};
    static char command[sizeof path.bytes * 4 + sizeof lines + 256];
    (void)file_writing_command(line_texts, 3, run.settings.line_ends, path.bytes, command,
                               sizeof command);
    list(run, "%s: let through; a test that catches it: %s && gradegen%s%s --answer %s",
         {wrong.name, command, run.folder_options, line_ends_option(run), name.bytes});
}

bool catches(const Case &test_case, const WrongSolution &wrong)
{
    return wrong.answer(test_case) != reference_answer(test_case);
}

// The tests to suggest: for each entry that the set lets through, one of a
// few tests that together catch them all, chosen greedily, each the one
// that catches the most entries still let through; the broad tests first,
// then the entries' own catching cases, which make sure of each.
struct Cover {
    const Case *test_for[most_wrong_solutions] = {};
};

const Case *candidate(std::size_t k)
{
    return k < broad_test_count ? &broad_tests[k] : &wrong_solutions[k - broad_test_count].catching;
}

Cover covered(const Judgement &judgement)
{
    Cover cover;
    for (;;) {
        const Case *best = nullptr;
        std::size_t best_count = 0;
        for (std::size_t k = 0; k < broad_test_count + judgement.count; ++k) {
            std::size_t count = 0;
            for (std::size_t i = 0; i < judgement.count; ++i)
                count += judgement.catches[i].test == nullptr && cover.test_for[i] == nullptr &&
                         catches(*candidate(k), wrong_solutions[i]);
            if (count > best_count) {
                best = candidate(k);
                best_count = count;
            }
        }
        if (best == nullptr)
            return cover;
        for (std::size_t i = 0; i < judgement.count; ++i)
            if (judgement.catches[i].test == nullptr && cover.test_for[i] == nullptr &&
                catches(*best, wrong_solutions[i]))
                cover.test_for[i] = best;
    }
}

} // namespace

void judge_strength(Run &run, int argc, char **argv)
{
    Judgement judgement;
    judgement.count = wrong_solution_count;
    bool after_end = false;
    for (int i = next_file(argc, argv, 1, after_end); i != 0;
         i = next_file(argc, argv, i + 1, after_end)) {
        const bool standard_input = !after_end && std::strcmp(argv[i], "-") == 0;
        Case test_case;
        // A refused input is reported, and not counted.
        if (read_input_file(run, standard_input ? nullptr : argv[i], test_case))
            hold_against(judgement, standard_input ? "standard input" : argv[i], test_case);
    }
    // The ten tests, as gradegen makes them, whether or not they are in the
    // folder.
    for (int i = 0; i < test_file_count; i += 2)
        hold_against(judgement, test_file_names[i], test_case(first_test + i / 2));
    std::size_t caught = 0;
    Suggestions suggestions;
    const Cover cover = covered(judgement);
    for (std::size_t i = 0; i < judgement.count; ++i) {
        const Catch &found = judgement.catches[i];
        const WrongSolution &wrong = wrong_solutions[i];
        if (found.test == nullptr) {
            const Case &test_for = *cover.test_for[i];
            list_let_through(run, wrong, test_for, number_for(suggestions, test_for));
            continue;
        }
        ++caught;
        list(run, "%s: caught by %s (answer %s; it gives %s)",
             {wrong.name, found.test, decimal(found.answer).digits, decimal(found.wrong).digits});
    }
    for (std::size_t k = 0; k < form_edge_count; ++k)
        if (!judgement.tried[k])
            list(run, "no test tries %s: such a test holds %s",
                 {form_edges[k].name, form_edges[k].held});
    list(run, "the set catches %s of the %s wrong solutions that gradegen knows",
         {decimal(static_cast<std::int64_t>(caught)).digits,
          decimal(static_cast<std::int64_t>(judgement.count)).digits});
    if (caught < judgement.count)
        run.exit_status = 1;
}
