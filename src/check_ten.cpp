// --check of the ten files: each is held against the text that gradegen
// writes, and where none is there, or the inputs end their lines both
// ways, the run says what it sees and the way back.
#include "check_ten.h"

#include "check.h"
#include "platform.h"
#include "ten_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// What the check of the ten found so far, for what it says at the end.
struct TenTally {
    // How many files are missing, and how many of those stand beside their
    // names without the full stop.
    int missing_files = 0;
    int missing_full_stops = 0;
    // How many of the missing stand under a near name of any kind.
    int missing_near = 0;
    // How many input files are right, and how many are right but for line
    // ends that are all of the other kind, and the first of those.
    int inputs_right = 0;
    int inputs_with_other_line_ends = 0;
    const char *first_with_other_line_ends = nullptr;
};

// Whether an input file after file i ends its lines as the run asks.
static bool later_input_ends_as_asked(const Run &run, int i)
{
    for (int later = i + 2; later < test_file_count; later += 2)
        if (ends_lines_as(test_file_names[later], run.settings.line_ends))
            return true;
    return false;
}

// Counts an input's verdict, and makes it a report of mixed line ends
// where a check with the other kind would find the rest wrong in turn.
static void tally_input(const Run &run, TenTally &tally, int i, Verdict &verdict,
                        VerdictWords &words)
{
    tally.inputs_right += verdict.opened && verdict.reason == nullptr ? 1 : 0;
    if (!words.all_of_other_kind)
        return;
    if (tally.inputs_with_other_line_ends++ == 0)
        tally.first_with_other_line_ends = test_file_names[i];
    if (tally.inputs_right > 0 || later_input_ends_as_asked(run, i))
        verdict.reason = mixed_line_ends_reason(words, run.settings.line_ends);
}

// The names near a file's own that a file of the ten is found under, and
// why: each made from the name.
struct NearName {
    const char *format;
    int from;
    const char *why;
};
static const NearName near_names[] = {
    // Windows users rename 6.in to .6.in as Explorer shows it.
    {"%s", 1, "a name without the full stop that this one begins with"},
    {"%s.txt", 0, "named so by an editor that adds .txt, which Explorer hides"},
};

// Reports a file of the ten that is missing where it stands under a near
// name, with the rename, from where the user stands, and is true; false
// where it stands under none.
static bool reported_near_name(Run &run, const char *name, const char *reason)
{
    for (const NearName &near : near_names) {
        FileName found;
        (void)std::snprintf(found.bytes, sizeof found.bytes, near.format, name + near.from);
        if (!regular_file_at(found.bytes))
            continue;
        // The file's own name is free: a rename replaces nothing.
        static FileName found_from_user;
        static FileName name_from_user;
        path_from_user(run, found.bytes, found_from_user);
        path_from_user(run, name, name_from_user);
        char words[512];
        (void)std::snprintf(words, sizeof words, "%%s; %%s is here, %s: %s renames it", near.why,
                            rename_command);
        fail(run, name, words, {reason, found.bytes, found_from_user.bytes, name_from_user.bytes});
        return true;
    }
    return false;
}

// Reports a file of the ten whose bytes are damaged, with the way back
// that every such damage has: the command that writes the ten anew, from
// where the user stands.
static void report_written_anew(Run &run, const char *name, const Verdict &verdict)
{
    char reason[sizeof VerdictWords::reason + sizeof " (gradegen%c%s writes it anew)"];
    (void)std::snprintf(reason, sizeof reason, "%s (gradegen%%c%%s writes it anew)",
                        verdict.reason);
    if (verdict.word != nullptr)
        fail(run, name, reason, {verdict.word, run.folder_options, line_ends_option(run)});
    else
        fail(run, name, reason, {run.folder_options, line_ends_option(run)});
}

// Checks file i against its text, and lists or reports it.
static void check_test_file(Run &run, TenTally &tally, int i)
{
    const TestFile file = test_file(i, run.settings.line_ends);
    VerdictWords words;
    Verdict verdict = file_difference(file.name, file.text.view(), run.settings.line_ends, words);
    if (file.is_input)
        tally_input(run, tally, i, verdict, words);
    const bool without_full_stop = verdict.nothing_there && regular_file_at(file.name + 1);
    tally.missing_files += verdict.nothing_there ? 1 : 0;
    tally.missing_full_stops += without_full_stop ? 1 : 0;
    // A copy may make one file of two names, as a link between them does.
    if (verdict.opened && reported_known_elsewhere(run, file.name, verdict.identity, false))
        return;
    if (verdict.opened)
        remember(run, {verdict.identity, file.name, false});
    if (verdict.nothing_there && reported_near_name(run, file.name, verdict.reason))
        ++tally.missing_near;
    else if (verdict.reason != nullptr && std::strstr(verdict.reason, "%c") != nullptr)
        fail(run, file.name, verdict.reason, {run.folder_options});
    else if (verdict.bytes_wrong)
        report_written_anew(run, file.name, verdict);
    else if (verdict.reason != nullptr)
        fail(run, file.name, verdict.reason, {verdict.word});
    else
        list_ok(run, file.name);
}

// Where a folder in the run's folder holds all ten: the command that moves
// them up, from where the user stands; false where none does.
static bool reported_folder_below(Run &run)
{
    FileName holder;
    if (!folder_holding(test_file_names, test_file_count, holder.bytes, sizeof holder.bytes))
        return false;
    // The paths of the folder that holds the data and of the run's.
    const std::size_t length = std::strlen(run.folder_path) + 1 + std::strlen(holder.bytes);
    char *const from = static_cast<char *>(std::malloc(length + 1));
    if (from == nullptr)
        return false;
    (void)std::snprintf(from, length + 1, "%s%c%s", run.folder_path, path_separator, holder.bytes);
    if (std::strcmp(run.folder_path, ".") == 0)
        std::memmove(from, from + 2, length - 1);
    const std::size_t command_length =
        moving_command(from, run.folder_path, test_file_names, test_file_count, nullptr, 0);
    char *const command = static_cast<char *>(std::malloc(command_length + 1));
    if (command != nullptr) {
        (void)moving_command(from, run.folder_path, test_file_names, test_file_count, command,
                             command_length + 1);
        fail(run, nullptr,
             "none of the ten files is in %c, but the folder %s in it holds them all: move them "
             "up with %c",
             {run.folder_in_words, holder.bytes, command});
    }
    std::free(command);
    std::free(from);
    return command != nullptr;
}

// What the check adds where none of the ten files is in the folder: what
// it sees instead, and the way back.
static void report_missing_data(Run &run, const TenTally &tally)
{
    if (tally.missing_full_stops == test_file_count) {
        fail(run, nullptr,
             "none of the ten files is in %c, but each stands there without the full stop that "
             "its name begins with, as %s for %s",
             {run.folder_in_words, test_file_names[0] + 1, test_file_names[0]});
        return;
    }
    if (tally.missing_near == test_file_count) {
        fail(run, nullptr,
             "none of the ten files has its own name in %c, but each stands there under a "
             "name near it: the renames above give them back",
             {run.folder_in_words});
        return;
    }
    if (reported_folder_below(run))
        return;
    char reason[512];
    (void)std::snprintf(reason, sizeof reason, "none of the ten files is in %%c; %s",
                        whole_folder_copy);
    fail(run, nullptr, reason, {run.folder_in_words, run.folder_path});
}

// Where some input files are right with the line ends asked for and others
// with the other kind, checking with either finds the others wrong: only
// writing the folder anew mends it, with the kind that most have.
static void report_mixed_inputs(Run &run, const TenTally &tally)
{
    const LineEnds asked = run.settings.line_ends;
    const int other = tally.inputs_with_other_line_ends;
    const int right = tally.inputs_right;
    const LineEnds most = other > right ? other_line_ends(asked) : asked;
    char reason[256];
    (void)std::snprintf(reason, sizeof reason,
                        "%d of the input files, %%s%s, %s %s line ends, and %d %s %s: no check "
                        "takes both; gradegen%%c --line-ends=%s writes the folder anew with %s",
                        other, other == 1 ? "" : " among them", other == 1 ? "has" : "have",
                        line_ends_name(other_line_ends(asked)), right, right == 1 ? "has" : "have",
                        line_ends_name(asked), line_ends_option_value(most), line_ends_name(most));
    fail(run, nullptr, reason, {tally.first_with_other_line_ends, run.folder_options});
}

void check_test_set(Run &run)
{
    TenTally tally;
    for (int i = 0; i < test_file_count; ++i)
        check_test_file(run, tally, i);
    if (tally.missing_files == test_file_count)
        report_missing_data(run, tally);
    if (tally.inputs_right > 0 && tally.inputs_with_other_line_ends > 0)
        report_mixed_inputs(run, tally);
}
