// The setter's own solutions, run on the set and searched, as --strength
// judges them. A program fails a test where it does not print the reference
// answer's words alone, or passes one of the bounds of its run.
#include "setter_programs.h"

#include "command_line.h"
#include "jobs.h"
#include "stops.h"
#include "ten_files.h"
#include "test_search.h"
#include "verdict_table.h"
#include "wrong_solutions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A program that the command line names: as the user gave it, and as the
// system finds it from the folder where the user stands.
struct Program {
    const char *name;
    char *path;
    bool right;
};

struct Programs {
    Program list[most_setter_programs] = {};
    std::size_t count = 0;

    Programs() = default;
    Programs(const Programs &) = delete;
    Programs &operator=(const Programs &) = delete;
    ~Programs()
    {
        for (std::size_t i = 0; i < count; ++i)
            std::free(list[i].path);
    }
};

char *path_from(const Run &run, const char *name)
{
    const char *const folder =
        is_absolute_path(name) || run.starting_folder == nullptr ? "" : run.starting_folder;
    const std::size_t length = std::strlen(folder) + 1 + std::strlen(name) + 1;
    char *const path = static_cast<char *>(std::malloc(length));
    if (path != nullptr && *folder == '\0')
        (void)std::snprintf(path, length, "%s", name);
    else if (path != nullptr)
        (void)std::snprintf(path, length, "%s%c%s", folder, path_separator, name);
    return path;
}

// The programs of the command line, in order; false, said, where there are
// more than the run has room for or no memory.
bool named_programs(Run &run, int argc, char **argv, Programs &programs)
{
    bool right = false;
    for (int i = next_program(argc, argv, 1, right); i != 0;
         i = next_program(argc, argv, i + 1, right)) {
        if (programs.count == most_setter_programs) {
            fail(run, nullptr, "--strength runs at most %s programs at once",
                 {decimal(most_setter_programs).digits});
            return false;
        }
        const char *const name = argv[i] + sizeof "--wrong=" - 1;
        char *const path = path_from(run, name);
        if (path == nullptr) {
            fail_for_system_reason(run, name);
            return false;
        }
        programs.list[programs.count++] = {name, path, right};
    }
    return true;
}

// Seconds as the time limit was given: "2", "0.5".
Decimal seconds_words(std::uint32_t milliseconds)
{
    Decimal words = decimal(milliseconds / 1000);
    if (milliseconds % 1000 != 0) {
        char *end = words.digits + std::strlen(words.digits);
        (void)std::snprintf(end, sizeof words.digits - static_cast<std::size_t>(end - words.digits),
                            ".%03u", static_cast<unsigned>(milliseconds % 1000));
        end += std::strlen(end);
        while (end[-1] == '0')
            *--end = '\0';
    }
    return words;
}

// Why a run failed its test, for the line that names it, shown as a
// message shows it: what the program wrote is escaped already.
struct Why {
    char text[sizeof(FailureReason) + 256];
};

// The bounds of the run's programs, as the command line sets them.
RunBounds bounds_of(const Run &run)
{
    return judges_bounds(run.settings.time_limit_ms, run.settings.memory_limit_mib);
}

// What a run that ended badly leaves for its line: the first line of its
// standard error, where it wrote one.
void add_what_it_left(Why &why, const JobEnd &end)
{
    const std::size_t length = std::strlen(why.text);
    std::size_t first_line = 0;
    while (first_line < end.errors_length && end.errors[first_line] != '\n' &&
           end.errors[first_line] != '\r')
        ++first_line;
    char shown[escaped_letter_room * sizeof end.errors];
    show_bytes(end.errors, first_line, shown, sizeof shown);
    if (first_line > 0 && length < sizeof why.text)
        (void)std::snprintf(why.text + length, sizeof why.text - length,
                            "; its standard error begins \"%s\"", shown);
}

// Why a run past one of its bounds failed.
Why why_past_bound(const JobEnd &end, const RunBounds &bounds)
{
    Why why;
    if (end.how == JobEnd::How::time_limit)
        (void)std::snprintf(why.text, sizeof why.text,
                            "it ran past the time limit of %s s of processor time",
                            seconds_words(bounds.time_limit_ms).digits);
    else if (end.how == JobEnd::How::wall_bound)
        (void)std::snprintf(why.text, sizeof why.text,
                            "it was still running, sleeping or waiting, after %s s of the clock",
                            seconds_words(bounds.wall_bound_ms).digits);
    else if (end.how == JobEnd::How::memory_limit)
        (void)std::snprintf(why.text, sizeof why.text, "it used more than %s MiB of memory",
                            decimal(static_cast<std::int64_t>(bounds.memory_limit >> 20)).digits);
    else
        (void)std::snprintf(why.text, sizeof why.text,
                            "it printed more than " OUTPUT_BOUND_IN_WORDS);
    return why;
}

Why why_it_failed(const JobEnd &end, const RunBounds &bounds)
{
    Why why;
    switch (end.how) {
    case JobEnd::How::printed:
        (void)std::snprintf(why.text, sizeof why.text, "answer %s; it prints %s",
                            end.output.answer.digits, printed_words(end.output).text);
        break;
    case JobEnd::How::exit_status:
        (void)std::snprintf(why.text, sizeof why.text, "it ended with exit status %u", end.code);
        add_what_it_left(why, end);
        break;
    case JobEnd::How::signal:
        (void)std::snprintf(why.text, sizeof why.text, "it ended by %s", ended_by(end.code).text);
        add_what_it_left(why, end);
        break;
    case JobEnd::How::time_limit:
    case JobEnd::How::wall_bound:
    case JobEnd::How::memory_limit:
    case JobEnd::How::output_bound:
        return why_past_bound(end, bounds);
    case JobEnd::How::not_started:
        (void)std::snprintf(why.text, sizeof why.text, "it could not be started: %s",
                            start_failure_words(end.code).words);
        break;
    }
    return why;
}

bool passed(const JobEnd &end)
{
    return end.how == JobEnd::How::printed && printed_the_answer(end.output);
}

// Why a test failed a program on two runs of it: the words of the first,
// and where the second did otherwise, what it did, so that a verdict that
// does not repeat is never named as one that does.
Why why_of_two(const JobEnd &first, const JobEnd &second, const RunBounds &bounds)
{
    Why why = why_it_failed(first, bounds);
    const Why again = why_it_failed(second, bounds);
    const std::size_t length = std::strlen(why.text);
    if (std::strcmp(why.text, again.text) == 0)
        return why;
    if (first.how == JobEnd::How::printed && second.how == JobEnd::How::printed)
        (void)std::snprintf(why.text + length, sizeof why.text - length, ", then %s",
                            printed_words(second.output).text);
    else if (passed(second))
        (void)std::snprintf(why.text + length, sizeof why.text - length,
                            ", once of two runs: the other passed");
    else
        (void)std::snprintf(why.text + length, sizeof why.text - length, "; run again, %s",
                            again.text);
    return why;
}

// The runs of one program on a few cases, for the search, and the first
// of them that gradegen could not make, if any.
struct SearchRuns {
    const Program *program;
    // The line ends of the tests that the search gives, as the commands
    // that add them write them.
    LineEnds line_ends;
    RunBounds bounds;
    std::uint32_t tries;
    std::int64_t started_ms;
    std::uint64_t runs = 0;
    JobEnd ends[search_batch];
    RoomTrouble trouble;
    bool unmade = false;
    JobEnd unmade_end;
};

// The wait that a progress line tells of, once it has taken a second.
constexpr std::int64_t progress_after_ms = 1000;

// Shows how far a wait for `name` has come, its bytes that a terminal could
// take for commands shown as '?'.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name, then the line's form.
void show_progress_of(const char *name, const char *format, std::uint64_t done,
                      std::uint64_t budget)
{
    char shown_name[128];
    std::size_t length = 0;
    for (; name[length] != '\0' && length + 1 < sizeof shown_name; ++length) {
        const auto byte = static_cast<unsigned char>(name[length]);
        shown_name[length] = byte < 0x20 || byte == 0x7f ? '?' : name[length];
    }
    shown_name[length] = '\0';
    char line[256];
    (void)std::snprintf(line, sizeof line, format, shown_name,
                        static_cast<unsigned long long>(done),
                        static_cast<unsigned long long>(budget));
    show_progress(line);
}

// Runs the program on `count` cases, as the search asks; false where
// gradegen could not make a run, which gives no verdict.
bool judged_by_runs(void *context, const Case cases[], std::size_t count, bool caught[])
{
    auto &runs = *static_cast<SearchRuns *>(context);
    static FileText texts[search_batch];
    Job jobs[search_batch];
    for (std::size_t i = 0; i < count; ++i) {
        texts[i] = input_text(cases[i], runs.line_ends);
        jobs[i] = {runs.program->path, texts[i].view(), reference_answer(cases[i])};
    }
    if (!ran_jobs(jobs, count, runs.bounds, runs.ends, runs.trouble)) {
        runs.unmade = true;
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        caught[i] = !passed(runs.ends[i]);
        if (runs.ends[i].how == JobEnd::How::not_started && !runs.unmade) {
            runs.unmade = true;
            runs.unmade_end = runs.ends[i];
        }
    }
    runs.runs += count;
    if (clock_ms() - runs.started_ms >= progress_after_ms)
        show_progress_of(
            runs.program->name,
            runs.runs <= runs.tries
                ? "gradegen: %s: %llu of %llu tries"
                : "gradegen: %s: making the test found small, %llu runs past %llu tries",
            runs.runs <= runs.tries ? runs.runs : runs.runs - runs.tries, runs.tries);
    return !runs.unmade;
}

// The cases that the search tries first: those that catch the catalogue's
// wrong solutions, which setters' own wrong ones most often share.
struct FirstCases {
    Case cases[32 + most_wrong_solutions];
    std::size_t count = 0;
};

const FirstCases &first_cases()
{
    static FirstCases first;
    if (first.count == 0) {
        for (std::size_t k = 0; k < broad_test_count; ++k)
            first.cases[first.count++] = broad_tests[k];
        for (std::size_t k = 0; k < wrong_solution_count; ++k)
            first.cases[first.count++] = wrong_solutions[k].catching;
    }
    return first;
}

// The seed, as --seed takes it.
struct SeedWords {
    char digits[sizeof "18446744073709551615"];
};

SeedWords seed_words(std::uint64_t seed)
{
    SeedWords words;
    (void)std::snprintf(words.digits, sizeof words.digits, "%llu",
                        static_cast<unsigned long long>(seed));
    return words;
}

// Says that gradegen could not make a run of the program on `test` (the
// system's reason in `end`, or no folder for the runs, in `trouble`): the
// program gets no verdict, and the run's status is 2.
void report_unmade(Run &run, const Program &program, const char *test, const JobEnd *end,
                   const RoomTrouble &trouble)
{
    const FailureReason reason = end != nullptr ? start_failure_words(end->code) : trouble.reason;
    if (end != nullptr)
        fail(run, program.name, "gets no verdict: gradegen could not run it on %s: %s",
             {test, reason.words});
    else
        fail(run, program.name,
             "gets no verdict: gradegen could not make a folder for its runs: %s", {reason.words});
    run.exit_status = 2;
}

// Says, once, that a folder that a run left could not be removed.
void report_left(Run &run, const RoomTrouble &trouble)
{
    if (!trouble.folder_left || run.told_of_left_folder)
        return;
    run.told_of_left_folder = true;
    fail(run, trouble.folder, "is what a run left, and cannot be removed: %s",
         {trouble.reason.words});
    run.exit_status = 2;
}

// Why the test that the search found fails the program, from two runs
// more: a verdict that does not repeat is named as such.
Why why_found_fails(SearchRuns &runs, const Case &found)
{
    const Case again[2] = {found, found};
    bool caught[2] = {};
    Why why;
    if (!judged_by_runs(&runs, again, 2, caught))
        return why;
    if (caught[0] || caught[1])
        return why_of_two(runs.ends[caught[0] ? 0 : 1], runs.ends[caught[0] ? 1 : 0], runs.bounds);
    (void)std::snprintf(why.text, sizeof why.text,
                        "it failed it once in the search, and passed it on two runs more");
    return why;
}

// What a search came to.
enum class Searched { none_found, found, unmade };

// Lists a program that every test of the set passed: searches for a test
// that it fails.
Searched list_searched(Run &run, const Program &program, Suggestions &suggestions)
{
    SearchRuns runs{&program,
                    run.settings.line_ends,
                    bounds_of(run),
                    run.settings.tries,
                    clock_ms(),
                    0,
                    {},
                    {},
                    false,
                    {}};
    const CatchJudge judge{judged_by_runs, &runs};
    const FirstCases &first = first_cases();
    const Search search =
        searched(judge, first.cases, first.count, run.settings.tries, run.settings.seed);
    const SeedWords seed = seed_words(run.settings.seed);
    const Why why = search.found && search.ran ? why_found_fails(runs, search.small_case) : Why{};
    clear_progress();
    report_left(run, runs.trouble);
    if (runs.unmade) {
        report_unmade(run, program, "a test of the search",
                      runs.unmade_end.how == JobEnd::How::not_started ? &runs.unmade_end : nullptr,
                      runs.trouble);
        return Searched::unmade;
    }
    if (!search.found) {
        const char *const line =
            program.right ? "%s: right, and passes every test of the set and %s tries (seed %s)"
                          : "%s: let through; no test that catches it was found in %s tries "
                            "(seed %s)";
        list(run, line, {program.name, decimal(run.settings.tries).digits, seed.digits});
        if (!program.right)
            run.exit_status = std::max(run.exit_status, 1);
        return Searched::none_found;
    }
    static TestCommand command;
    make_test_command(run, search.small_case, number_for(suggestions, search.small_case), command);
    const char *const line = program.right
                                 ? "%s: right, but fails a test that the search found (%c; seed "
                                   "%s): the solution or the form is wrong; the test: %c"
                                 : "%s: let through; a test that catches it (%c; seed %s): %c";
    list(run, line, {program.name, why.text, seed.digits, command.text});
    run.exit_status = std::max(run.exit_status, 1);
    return Searched::found;
}

// What each program does on each test of the set, program by program, and
// on a second run of the first test that it fails.
struct SetRuns {
    Job *jobs = nullptr;
    JobEnd *ends = nullptr;
    JobEnd *again = nullptr;
    RoomTrouble trouble;

    SetRuns() = default;
    SetRuns(const SetRuns &) = delete;
    SetRuns &operator=(const SetRuns &) = delete;
    ~SetRuns()
    {
        std::free(jobs);
        std::free(ends);
        std::free(again);
    }
};

// The first test of the set that program p fails, or the set's count.
std::size_t first_failed(const TestSet &set, const SetRuns &runs, std::size_t p)
{
    std::size_t t = 0;
    while (t < set.count && passed(runs.ends[p * set.count + t]))
        ++t;
    return t;
}

// Runs each program again on the first test that it fails, so that a
// verdict that does not repeat is told; false, said, where no folder for
// the runs can be made.
bool ran_again(Run &run, const Programs &programs, const TestSet &set, SetRuns &runs)
{
    Job jobs[most_setter_programs];
    std::size_t again[most_setter_programs];
    std::size_t count = 0;
    for (std::size_t p = 0; p < programs.count; ++p) {
        const std::size_t t = first_failed(set, runs, p);
        runs.again[p] = runs.ends[p * set.count + (t < set.count ? t : 0)];
        if (t < set.count && runs.ends[p * set.count + t].how != JobEnd::How::not_started) {
            again[count] = p;
            jobs[count++] = runs.jobs[p * set.count + t];
        }
    }
    JobEnd ends[most_setter_programs];
    if (count > 0 && !ran_jobs(jobs, count, bounds_of(run), ends, runs.trouble))
        return false;
    for (std::size_t k = 0; k < count; ++k)
        runs.again[again[k]] = ends[k];
    return true;
}

bool ran_on_set(Run &run, const Programs &programs, const TestSet &set, SetRuns &runs)
{
    const std::size_t count = programs.count * set.count;
    runs.jobs = static_cast<Job *>(std::calloc(count + 1, sizeof(Job)));
    runs.ends = static_cast<JobEnd *>(std::calloc(count + 1, sizeof(JobEnd)));
    runs.again = static_cast<JobEnd *>(std::calloc(programs.count + 1, sizeof(JobEnd)));
    if (runs.jobs == nullptr || runs.ends == nullptr || runs.again == nullptr) {
        fail_for_system_reason(run, nullptr);
        return false;
    }
    for (std::size_t p = 0; p < programs.count; ++p)
        for (std::size_t t = 0; t < set.count; ++t)
            runs.jobs[p * set.count + t] = {programs.list[p].path, set.tests[t].text.view(),
                                            reference_answer(set.tests[t].test_case)};
    // In parts, so that a long wait shows how far it has come.
    const std::size_t part = 8 * job_slots();
    const std::int64_t started = clock_ms();
    bool made = true;
    for (std::size_t first = 0; made && first < count; first += part) {
        made = ran_jobs(runs.jobs + first, std::min(part, count - first), bounds_of(run),
                        runs.ends + first, runs.trouble);
        if (made && clock_ms() - started >= progress_after_ms)
            show_progress_of("the set", "gradegen: %s: %llu of %llu runs",
                             std::min(count, first + part), count);
    }
    made = made && ran_again(run, programs, set, runs);
    clear_progress();
    report_left(run, runs.trouble);
    if (!made) {
        fail(run, nullptr, "cannot make a folder for the programs' runs: %s",
             {runs.trouble.reason.words});
        run.exit_status = 2;
    }
    return made;
}

Cell cell(const char *verdict)
{
    Cell made;
    (void)std::snprintf(made.text, sizeof made.text, "%s", verdict);
    return made;
}

// The short verdict of a run, for the table.
Cell cell_of(const JobEnd &end)
{
    switch (end.how) {
    case JobEnd::How::printed:
        return cell(printed_the_answer(end.output) ? "OK" : "WA");
    case JobEnd::How::time_limit:
    case JobEnd::How::wall_bound:
        return cell("TLE");
    case JobEnd::How::memory_limit:
        return cell("MLE");
    case JobEnd::How::output_bound:
        return cell("OLE");
    case JobEnd::How::not_started:
        // gradegen's failure, which is no verdict.
        return cell("-");
    case JobEnd::How::exit_status:
    case JobEnd::How::signal:
        break;
    }
    return cell("RTE");
}

// Lists the table of the catalogue's verdicts and the programs', test by
// test; false, said, where no memory can be had for it.
bool listed_table(Run &run, const TestSet &set, const Programs &programs, const SetRuns &runs)
{
    const std::size_t columns = wrong_solution_count + programs.count;
    auto *const cells = static_cast<Cell *>(std::calloc(set.count * columns + 1, sizeof(Cell)));
    auto *const rows = static_cast<const char **>(std::calloc(set.count + 1, sizeof(char *)));
    auto *const names = static_cast<const char **>(std::calloc(columns, sizeof(char *)));
    auto *const headings = static_cast<char(*)[24]>(std::calloc(columns, sizeof(char[24])));
    const bool room =
        cells != nullptr && rows != nullptr && names != nullptr && headings != nullptr;
    for (std::size_t c = 0; room && c < columns; ++c) {
        const bool catalogue = c < wrong_solution_count;
        names[c] =
            catalogue ? wrong_solutions[c].name : programs.list[c - wrong_solution_count].name;
        (void)std::snprintf(headings[c], sizeof headings[c], "%c%zu", catalogue ? 'c' : 'p',
                            catalogue ? c + 1 : c - wrong_solution_count + 1);
        for (std::size_t t = 0; t < set.count; ++t) {
            const Case &test_case = set.tests[t].test_case;
            cells[t * columns + c] =
                catalogue ? cell(wrong_solutions[c].answer(test_case) == reference_answer(test_case)
                                     ? "OK"
                                     : "WA")
                          : cell_of(runs.ends[(c - wrong_solution_count) * set.count + t]);
        }
    }
    for (std::size_t t = 0; room && t < set.count; ++t)
        rows[t] = set.tests[t].name;
    if (room)
        list_verdict_table(run, {rows, set.count, names, columns, headings, cells});
    else
        fail_for_system_reason(run, nullptr);
    std::free(cells);
    std::free(rows);
    std::free(names);
    std::free(headings);
    return room;
}

// The programs that got a verdict, and what they came to.
struct Tally {
    std::size_t caught = 0;
    std::size_t wrong = 0;
    std::size_t right = 0;
    std::size_t right_passed = 0;
};

// Program p of the set's runs.
struct ProgramRuns {
    const Program &program;
    const TestSet &set;
    const SetRuns &runs;
    std::size_t p;
};

// Lists the verdict of one program: the first test of the set that it
// fails, or what the search found; where gradegen could not make its runs,
// that alone, and it is not counted.
void judge_program(Run &run, const ProgramRuns &of, Suggestions &suggestions, Tally &tally)
{
    const Program &program = of.program;
    const std::size_t t = first_failed(of.set, of.runs, of.p);
    const JobEnd *const end = t < of.set.count ? &of.runs.ends[of.p * of.set.count + t] : nullptr;
    if (end != nullptr && end->how == JobEnd::How::not_started) {
        report_unmade(run, program, of.set.tests[t].name, end, of.runs.trouble);
        return;
    }
    const Searched searched =
        end == nullptr ? list_searched(run, program, suggestions) : Searched::found;
    if (searched == Searched::unmade)
        return;
    tally.wrong += !program.right;
    tally.right += program.right;
    if (end == nullptr) {
        tally.right_passed += searched == Searched::none_found && program.right;
        return;
    }
    const Why why = why_of_two(*end, of.runs.again[of.p], bounds_of(run));
    list(run,
         program.right ? "%s: right, but fails %s (%c): the solution or the form is wrong"
                       : "%s: caught by %s (%c)",
         {program.name, of.set.tests[t].name, why.text});
    tally.caught += !program.right;
    if (program.right)
        run.exit_status = std::max(run.exit_status, 1);
}

// Tries each program on an empty test, as a judge starts it, before
// anything runs: one that the system cannot execute is named, with why.
bool programs_start(Run &run, const Programs &programs)
{
    Job jobs[most_setter_programs];
    JobEnd ends[most_setter_programs];
    for (std::size_t p = 0; p < programs.count; ++p)
        jobs[p] = {programs.list[p].path, {}, 0};
    RoomTrouble trouble;
    // Only the start is judged, so the bounds are short.
    const RunBounds trial{100, bounds_of(run).memory_limit, 500};
    if (!ran_jobs(jobs, programs.count, trial, ends, trouble)) {
        fail(run, nullptr, "cannot make a folder for the programs' runs: %s",
             {trouble.reason.words});
        return false;
    }
    report_left(run, trouble);
    bool all = true;
    for (std::size_t p = 0; p < programs.count; ++p) {
        if (ends[p].how != JobEnd::How::not_started)
            continue;
        all = false;
        FailureReason words;
        if (no_program_here(programs.list[p].path, ends[p].code, words))
            fail(run, programs.list[p].name, "%s", {words.words});
        else
            fail(run, programs.list[p].name, "gets no verdict: gradegen could not start it: %s",
                 {start_failure_words(ends[p].code).words});
    }
    return all;
}

} // namespace

TestSet::~TestSet()
{
    std::free(tests);
}

bool added(TestSet &set, const SetTest &test)
{
    if (set.count == set.capacity) {
        const std::size_t capacity = set.capacity == 0 ? 16 : 2 * set.capacity;
        auto *const grown =
            static_cast<SetTest *>(std::realloc(set.tests, capacity * sizeof(SetTest)));
        if (grown == nullptr)
            return false;
        set.tests = grown;
        set.capacity = capacity;
    }
    set.tests[set.count++] = test;
    return true;
}

bool programs_runnable(Run &run, int argc, char **argv)
{
    if (const char *const reason = programs_unrun_here()) {
        fail(run, nullptr, "%s", {reason});
        run.exit_status = 2;
        return false;
    }
    Programs programs;
    if (!named_programs(run, argc, argv, programs)) {
        run.exit_status = 2;
        return false;
    }
    bool all = true;
    for (std::size_t i = 0; i < programs.count; ++i) {
        FailureReason reason;
        if (!runnable(programs.list[i].path, reason)) {
            fail(run, programs.list[i].name, "%s", {reason.words});
            all = false;
        }
    }
    all = all && programs_start(run, programs);
    if (!all)
        run.exit_status = 2;
    return all;
}

void judge_setter_programs(Run &run, int argc, char **argv, const TestSet &set,
                           Suggestions &suggestions)
{
    Programs programs;
    SetRuns runs;
    if (!named_programs(run, argc, argv, programs))
        return;
    if (programs.count == 0) {
        if (run.settings.table)
            (void)listed_table(run, set, programs, runs);
        return;
    }
    catch_stops();
    if (!ran_on_set(run, programs, set, runs))
        return;
    Tally tally;
    for (std::size_t p = 0; p < programs.count; ++p)
        judge_program(run, {programs.list[p], set, runs, p}, suggestions, tally);
    if (tally.wrong > 0)
        list(run, "the set catches %s of the %s wrong programs given",
             {decimal(static_cast<std::int64_t>(tally.caught)).digits,
              decimal(static_cast<std::int64_t>(tally.wrong)).digits});
    if (tally.right > 0)
        list(run, "right programs given: %s of %s pass every test and every try",
             {decimal(static_cast<std::int64_t>(tally.right_passed)).digits,
              decimal(static_cast<std::int64_t>(tally.right)).digits});
    if (run.settings.table)
        (void)listed_table(run, set, programs, runs);
}
