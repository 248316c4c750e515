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
#include "setter_programs.h"
#include "suggested_tests.h"
#include "ten_files.h"
#include "test_names.h"
#include "vocabulary.h"
#include "wrong_solutions.h"

#include <algorithm>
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

// Lists a wrong solution that the set lets through, with the command that
// adds `test_case`, a test that catches it, from where the user stands.
void list_let_through(Run &run, const WrongSolution &wrong, const Case &test_case, int number)
{
    static TestCommand command;
    make_test_command(run, test_case, number, command);
    list(run, "%s: let through; a test that catches it: %c", {wrong.name, command.text});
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

// The name of file `file` of the ten in the lines: its own, or where a FILE
// has that name too (a setter's own test of that number), "gradegen's"
// before it, so that the two are told apart.
const char *ten_test_label(int argc, char **argv, int file)
{
    static char labels[test_file_count][sizeof "gradegen's .10.out"];
    const char *const name = test_file_names[file];
    bool after_end = false;
    for (int i = next_file(argc, argv, 1, after_end); i != 0;
         i = next_file(argc, argv, i + 1, after_end)) {
        const char *word = argv[i];
        while (word[0] == '.' && word[1] == path_separator)
            word += 2;
        if (std::strcmp(word, name) != 0)
            continue;
        char *const label = labels[file];
        (void)std::snprintf(label, sizeof labels[0], "gradegen's %s", name);
        return label;
    }
    return name;
}

// Reads the set: the FILEs, as given, then the ten tests, as gradegen makes
// them with the line ends asked for, whether or not they are in the folder. Where programs are to
// run on it, it is kept, too.
void read_set(Run &run, int argc, char **argv, Judgement &judgement, TestSet &set)
{
    const bool kept = run.settings.runs_programs || run.settings.table;
    bool after_end = false;
    for (int i = next_file(argc, argv, 1, after_end); i != 0;
         i = next_file(argc, argv, i + 1, after_end)) {
        const bool standard_input = !after_end && std::strcmp(argv[i], "-") == 0;
        const char *const name = standard_input ? "standard input" : argv[i];
        Case test_case;
        FileText text;
        // A refused input is reported, and not counted: one that --answer
        // would refuse, too.
        if (!standard_input && !named_as_input(name)) {
            fail(run, name, "is not named NAME.in, as a test's input is, and so is not counted");
            continue;
        }
        if (!read_input_file(run, standard_input ? nullptr : argv[i], test_case, text))
            continue;
        hold_against(judgement, name, test_case);
        if (kept && !added(set, {name, test_case, text}))
            fail_for_system_reason(run, name);
    }
    for (int i = 0; i < test_file_count; i += 2) {
        const Case ten_case = test_case(first_test + i / 2);
        const char *const label = ten_test_label(argc, argv, i);
        hold_against(judgement, label, ten_case);
        if (kept && !added(set, {label, ten_case, input_text(ten_case, run.settings.line_ends)}))
            fail_for_system_reason(run, label);
    }
}

} // namespace

void judge_strength(Run &run, int argc, char **argv)
{
    if (run.settings.runs_programs && !programs_runnable(run, argc, argv))
        return;
    Judgement judgement;
    judgement.count = wrong_solution_count;
    TestSet set;
    read_set(run, argc, argv, judgement, set);
    std::size_t caught = 0;
    // Large for a stack.
    static Suggestions suggestions;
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
    if (run.settings.runs_programs || run.settings.table)
        judge_setter_programs(run, argc, argv, set, suggestions);
    for (std::size_t k = 0; k < form_edge_count; ++k)
        if (!judgement.tried[k])
            list(run, "no test tries %s: such a test holds %s",
                 {form_edges[k].name, form_edges[k].held});
    list(run, "the set catches %s of the %s wrong solutions that gradegen knows",
         {decimal(static_cast<std::int64_t>(caught)).digits,
          decimal(static_cast<std::int64_t>(judgement.count)).digits});
    if (caught < judgement.count)
        run.exit_status = std::max(run.exit_status, 1);
}
