// The steps over the ten files of tests 6 to 10: each test's case drawn and
// its text made, and each file written or checked once its text is
// complete, through the run.
#include "ten_files.h"

#include "check.h"
#include "platform.h"
#include "run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Whether an input file after `in`, ".k.in", ends its lines as the run
// asks: looked at only where `in` ends its lines the other way.
static bool later_input_ends_as_asked(const TestSet &set, const char *in)
{
    int current = 0;
    for (const char *digit = in + 1; *digit >= '0' && *digit <= '9'; ++digit)
        current = current * 10 + (*digit - '0');
    for (int k = current + 1; k <= last_test; ++k) {
        char later[sizeof ".-2147483648.in"];
        (void)std::snprintf(later, sizeof later, ".%d.in", k);
        if (ends_lines_as(later, set.run.settings.line_ends))
            return true;
    }
    return false;
}

// Checks the current file against its text, and lists or reports it.
static void check_test_file(TestSet &set)
{
    Run &run = set.run;
    const char *const in = set.in;
    VerdictWords words;
    Verdict verdict = file_difference(in, std::string_view(set.text, set.text_length),
                                      run.settings.line_ends, words);
    if (std::strstr(in, ".in") != nullptr) {
        set.inputs_right += verdict.opened && verdict.reason == nullptr ? 1 : 0;
        if (words.all_of_other_kind && set.inputs_with_other_line_ends++ == 0)
            std::memcpy(set.first_with_other_line_ends, in, sizeof set.first_with_other_line_ends);
        // A check with the other kind would find the rest wrong in turn.
        if (words.all_of_other_kind && (set.inputs_right > 0 || later_input_ends_as_asked(set, in)))
            verdict.reason = mixed_line_ends_reason(words, run.settings.line_ends);
    }
    // Windows users rename 6.in to .6.in as Explorer shows it.
    const bool without_full_stop = verdict.nothing_there && regular_file_at(in + 1);
    set.missing_files += verdict.nothing_there ? 1 : 0;
    set.missing_full_stops += without_full_stop ? 1 : 0;
    // A copy may make one file of two names, as a link between them does.
    if (verdict.opened && reported_known_elsewhere(run, in, verdict.identity, false))
        return;
    if (verdict.opened)
        remember(run, {verdict.identity, set.names[set.files_done - 1], false});
    if (without_full_stop)
        fail(run, in, "%s; %s is here, a name without the full stop that this one begins with",
             {verdict.reason, in + 1});
    else if (verdict.reason != nullptr)
        fail(run, in, verdict.reason,
             {verdict.word != nullptr ? verdict.word : run.folder_options});
    else
        list_ok(run, in);
}

// Writes or checks the current file, once its text is complete; `next`
// names the file that follows, or is null after the last.
static void finish_test_file(TestSet &set, const char *next)
{
    if (set.in[0] == '\0')
        return;
    char *const done = set.names[set.files_done++];
    std::memcpy(done, set.in, sizeof set.in);
    if (set.run.settings.mode == Mode::check)
        check_test_file(set);
    else
        write_file(set.run, set.in, std::string_view(set.text, set.text_length), {{}, done, false},
                   next);
}

// Composes the name into `in` as sprintf would from `pattern`, whose one
// conversion is "%d", and the test number k. snprintf would cost a fifth of
// a static run. `in` holds the longest name, so nothing is ever cut.
static void compose_name(char (&in)[sizeof ".10.out"], const char *pattern, std::int32_t k)
{
    const char *const conversion = std::strstr(pattern, "%d");
    const std::size_t before = conversion != nullptr
                                   ? static_cast<std::size_t>(conversion - pattern)
                                   : std::strlen(pattern);
    char *end = in + std::min(before, sizeof in - 1);
    std::memcpy(in, pattern, static_cast<std::size_t>(end - in));
    if (conversion != nullptr) {
        end = std::to_chars(end, in + sizeof in - 1, k).ptr;
        const std::size_t after = std::strlen(conversion + 2);
        const std::size_t room = static_cast<std::size_t>(in + sizeof in - 1 - end);
        std::memcpy(end, conversion + 2, std::min(after, room));
        end += std::min(after, room);
    }
    *end = '\0';
}

void open_test_file(TestSet &set, const char *pattern, std::int32_t k)
{
    char next[sizeof set.in];
    compose_name(next, pattern, k);
    finish_test_file(set, next);
    std::memcpy(set.in, next, sizeof next);
    set.text_length = 0;
}

void print_number(TestSet &set, std::int32_t value, const char *after)
{
    // Written in place: the text has room for the longest case, and on a
    // text that is full to_chars ends at its end.
    char *const end = set.text + sizeof set.text;
    char *next = std::to_chars(set.text + set.text_length, end, value).ptr;
    const std::string_view line_end = line_end_bytes(set.run.settings.line_ends);
    for (const char *c = after; *c != '\0'; ++c) {
        const std::string_view bytes = *c == '\n' ? line_end : std::string_view(c, 1);
        if (bytes.size() > static_cast<std::size_t>(end - next))
            break;
        next = std::copy(bytes.begin(), bytes.end(), next);
    }
    set.text_length = static_cast<std::size_t>(next - set.text);
}

static void print_row_value(TestSet &set, std::int32_t j, std::int32_t value)
{
    print_number(set, value, j < set.test_case.n ? " " : "\n");
}

void write_case(TestSet &set, std::int32_t n)
{
    Case &test_case = set.test_case;
    test_case.n = n;
    print_number(set, n, "\n");
    // Values are drawn even when the file failed, so later tests keep theirs.
    for (std::int32_t j = 1; j <= n; ++j) {
        test_case.A[j] = static_cast<std::int32_t>(set.source()) % 4;
        print_row_value(set, j, test_case.A[j]);
    }
    for (std::int32_t j = 1; j <= n; ++j) {
        test_case.B[j] = 100;
        print_row_value(set, j, test_case.B[j]);
    }
}

// What --check adds where none of the ten files is in the folder: what it
// sees instead, and the way back.
static void report_missing_data(TestSet &set)
{
    Run &run = set.run;
    const char *names[test_file_count];
    for (int i = 0; i < test_file_count; ++i)
        names[i] = set.names[i];
    if (set.missing_full_stops == test_file_count) {
        fail(run, nullptr,
             "none of the ten files is in %s, but each stands there without the full stop that "
             "its name begins with, as %s for %s",
             {run.folder_in_words, names[0] + 1, names[0]});
        return;
    }
    FileName holder;
    if (folder_holding(names, test_file_count, holder.bytes, sizeof holder.bytes)) {
        // The paths of the folder that holds the data and of the run's.
        const std::size_t length = std::strlen(run.folder_path) + 1 + std::strlen(holder.bytes);
        char *const from = static_cast<char *>(std::malloc(length + 1));
        if (from != nullptr) {
            (void)std::snprintf(from, length + 1, "%s%c%s", run.folder_path, path_separator,
                                holder.bytes);
            if (std::strcmp(run.folder_path, ".") == 0)
                std::memmove(from, from + 2, length - 1);
            char reason[256];
            (void)std::snprintf(reason, sizeof reason,
                                "none of the ten files is in %%s, but the folder %%s in it holds "
                                "them all: move them up with %s",
                                move_up_command);
            fail(run, nullptr, reason, {run.folder_in_words, holder.bytes, from, run.folder_path});
            std::free(from);
            return;
        }
    }
    char reason[256];
    (void)std::snprintf(reason, sizeof reason,
                        "none of the ten files is in %%s; cp DIR/* and zip * leave out names that "
                        "begin with a full stop: copy the folder of the data whole with %s",
                        whole_folder_copy);
    fail(run, nullptr, reason, {run.folder_in_words, run.folder_path});
}

// Where some input files are right with the line ends asked for and others
// with the other kind, checking with either finds the others wrong: only
// writing the folder anew mends it, with the kind that most have.
static void report_mixed_inputs(TestSet &set)
{
    Run &run = set.run;
    const LineEnds asked = run.settings.line_ends;
    const LineEnds most =
        set.inputs_with_other_line_ends > set.inputs_right ? other_line_ends(asked) : asked;
    const int other = set.inputs_with_other_line_ends;
    char reason[256];
    (void)std::snprintf(reason, sizeof reason,
                        "%d of the input files, %%s%s, %s %s line ends, and %d %s %s: no check "
                        "takes both; gradegen%%s --line-ends=%s writes the folder anew with %s",
                        other, other == 1 ? "" : " among them", other == 1 ? "has" : "have",
                        line_ends_name(other_line_ends(asked)), set.inputs_right,
                        set.inputs_right == 1 ? "has" : "have", line_ends_name(asked),
                        line_ends_option_value(most), line_ends_name(most));
    fail(run, nullptr, reason, {set.first_with_other_line_ends, run.folder_options});
}

void finish_test_set(TestSet &set)
{
    // The end of the process would close the last file without a check.
    finish_test_file(set, nullptr);
    if (set.run.settings.mode != Mode::check)
        return;
    if (set.missing_files == test_file_count)
        report_missing_data(set);
    if (set.inputs_right > 0 && set.inputs_with_other_line_ends > 0)
        report_mixed_inputs(set);
}
