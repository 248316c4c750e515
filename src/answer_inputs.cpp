// gradegen --answer: the problem's reference answer for the inputs that a
// setter writes by hand. Each input is read as the form that gradegen
// writes, and only an input in that form is answered, into the .out file
// beside it, as the run writes every file. Every input of the batch is known
// before any answer is written, so that no answer is written over an input;
// and each folder is held while its inputs are answered.
#include "answer_inputs.h"

#include "check.h"
#include "command_line.h"
#include "input_format.h"
#include "platform.h"
#include "problem.h"
#include "report.h"
#include "run.h"
#include "test_names.h"
#include "vocabulary.h"
#include "wrote_whole.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The answer of a case in decimal, as the .out files hold it.
struct AnswerText {
    char digits[sizeof "-2147483648"] = {};
    std::size_t length = 0;
};

// How a way back takes the input again, in the run's own mode: its
// options, and what that command does with the input, from a file and from
// a pipe.
struct AgainWords {
    const char *options;
    const char *does;
    const char *does_from_pipe;
};

AgainWords again_words(const Run &run)
{
    if (run.settings.strength)
        return {"--strength ", "takes it", "takes it, given the same standard input"};
    if (run.settings.mode == Mode::check)
        return {"--check --answer ", "checks it", "checks it, given the same standard input"};
    return {"--answer ", "answers it", "answers it, given the same standard input"};
}

// A refusal of standard input whose way back is a command: the whole
// command, from the file that standard input reads, where the system names
// it; from a pipe, the command that the same input must be given to.
// (--check --answer reads no standard input.)
[[gnu::noinline]] void report_standard_input_fault(Run &run, const InputFault &fault)
{
    const AgainWords again = again_words(run);
    FileName input;
    if (standard_input_file(input.bytes, sizeof input.bytes))
        fail(run, "standard input", fault.reason,
             {run.folder_options, again.options, "< ", input.bytes, again.does});
    else
        fail(run, "standard input", fault.reason,
             {run.folder_options, again.options, "", "-", again.does_from_pipe});
}

// Whether another input that the command line names ends its lines as the
// run asks: found once, when an input with the other kind, `name`, is first
// read; the inputs with that kind are the same for any later one.
bool other_input_ends_as_asked(Run &run, const char *name)
{
    if (run.inputs_end_as_asked == Run::Found::not_yet) {
        run.inputs_end_as_asked = Run::Found::no;
        bool after_end = false;
        for (int i = next_file(run.argc, run.argv, 1, after_end); i != 0;
             i = next_file(run.argc, run.argv, i + 1, after_end))
            if (std::strcmp(run.argv[i], name) != 0 &&
                (after_end || std::strcmp(run.argv[i], "-") != 0) &&
                ends_lines_as(run.argv[i], run.settings.line_ends)) {
                run.inputs_end_as_asked = Run::Found::yes;
                break;
            }
    }
    return run.inputs_end_as_asked == Run::Found::yes;
}

// Puts into `beside` a name in the run's folder that nothing stands at, for
// the mended copy of the file `name`: NAME.new, or NAME.new1 and on. A name
// too long for the room is too long for a file, too.
void free_name_beside(const char *name, FileName &beside)
{
    for (int k = 0;; ++k) {
        const int length = std::snprintf(beside.bytes, sizeof beside.bytes,
                                         k == 0 ? "%s.new" : "%s.new%d", name, k);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof beside.bytes ||
            !anything_at(beside.bytes))
            return;
    }
}

// The rooms of a path quoted for a command, and of a mending command,
// which names the input and the free name beside it twice each.
constexpr std::size_t quoted_path_room = 4 * sizeof FileName::bytes + 64;
struct MendingCommand {
    char bytes[4 * quoted_path_room + 256];
};

// Puts into `command` the command that mends the input `command_name` as
// `kind` says, from where the user stands, through a free name beside it.
// Its scratch rooms are static, as a message's few bytes are meant to fit
// a stack; the command's room is the caller's.
void mending_command(const Run &run, const char *command_name, Mending kind,
                     MendingCommand &command)
{
    static FileName beside_here;
    static FileName beside;
    static FileName path;
    static char quoted_path[quoted_path_room];
    static char quoted_beside[quoted_path_room];
    free_name_beside(command_name, beside_here);
    path_from_user(run, beside_here.bytes, beside);
    path_from_user(run, command_name, path);
    (void)mending_quoted(path.bytes, quoted_path, sizeof quoted_path);
    (void)mending_quoted(beside.bytes, quoted_beside, sizeof quoted_beside);
    (void)std::snprintf(command.bytes, sizeof command.bytes, mending_format(kind), quoted_path,
                        quoted_beside, quoted_beside, quoted_path);
}

// An input file that is right but for its line ends: the way of a judge
// that takes them, unless other inputs named end theirs as asked, and the
// command that mends the file for one that wants those asked, from where
// the user stands.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name shown, then the one typed.
[[gnu::noinline]] void report_other_line_ends(Run &run, const char *name, const char *command_name,
                                              const InputFault &fault, const AgainWords &again)
{
    static char reason[sizeof FaultWords::reason + 128];
    static MendingCommand mending;
    mending_command(run, command_name,
                    run.settings.line_ends == LineEnds::lf ? Mending::lf_line_ends
                                                           : Mending::crlf_line_ends,
                    mending);
    const char *const asked = line_ends_name(run.settings.line_ends);
    const char *const other = line_ends_name(other_line_ends(run.settings.line_ends));
    if (other_input_ends_as_asked(run, command_name)) {
        (void)std::snprintf(reason, sizeof reason,
                            "has %s line ends, where other inputs named have %s: no judge takes "
                            "both (for one that wants %s: %%c makes its line ends %s)",
                            other, asked, asked, asked);
        fail(run, name, reason, {mending.bytes});
        return;
    }
    // The reason ends in the closing parenthesis of its ways.
    const std::size_t length = std::strlen(fault.reason);
    (void)std::snprintf(reason, sizeof reason,
                        "%.*s; for one that wants %s: %%c makes its line ends %s)",
                        static_cast<int>(length > 0 ? length - 1 : 0), fault.reason, asked, asked);
    fail(run, name, reason,
         {run.folder_options, again.options, "", command_name, again.does, mending.bytes});
}

// An input file that begins with a UTF-8 byte-order mark, without which it
// is right, or that is UTF-16 text: the command that mends it.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name shown, then the one typed.
[[gnu::noinline]] void report_encoding(Run &run, const char *name, const char *command_name,
                                       const InputFault &fault)
{
    static char reason[sizeof FaultWords::reason + 32];
    static MendingCommand mending;
    const bool marked = fault.mendable == Mendable::without_mark;
    mending_command(run, command_name, marked ? Mending::without_mark : Mending::as_utf8, mending);
    (void)std::snprintf(reason, sizeof reason, "%s (%%c %s)", fault.reason,
                        marked ? "takes the mark away" : "makes it UTF-8");
    fail(run, name, reason, {mending.bytes});
}

// Reads an input from `fd`, of `size` bytes where that is known (see
// read_start()), and judges it into `test_case`; false where the input is
// refused, which is reported under `name`; `command_name` is its name in
// the command that a reason gives, null for standard input.
bool read_case(Run &run, int fd, std::uint64_t size, const char *name, const char *command_name,
               Case &test_case, FileText *text = nullptr)
{
    char bytes[input_read_limit];
    std::string_view seen;
    clear_error();
    if (!read_start(fd, sizeof bytes, size, bytes, seen)) {
        fail_for_system_reason(run, name);
        return false;
    }
    FaultWords words;
    const InputFault fault =
        read_input_text(seen, seen.size() < sizeof bytes, run.settings.line_ends, test_case, words);
    if (!fault.has_reason()) {
        // An input that the form takes fits a file's text.
        if (text != nullptr && seen.size() <= sizeof text->bytes) {
            std::memcpy(text->bytes, seen.data(), seen.size());
            text->length = seen.size();
        }
        return true;
    }
    const AgainWords again = again_words(run);
    if (fault.has_token())
        fail(run, name, fault.reason, {fault.token});
    else if (command_name != nullptr && fault.mendable == Mendable::line_ends)
        report_other_line_ends(run, name, command_name, fault, again);
    else if (command_name != nullptr && fault.mendable != Mendable::no)
        report_encoding(run, name, command_name, fault);
    else if (command_name != nullptr)
        fail(run, name, fault.reason,
             {run.folder_options, again.options, "", command_name, again.does});
    else
        report_standard_input_fault(run, fault);
    return false;
}

// The answer of an input, or false where it is refused.
bool answered(Run &run, int fd, std::uint64_t size, const char *name, const char *command_name,
              AnswerText &answer)
{
    Case test_case;
    if (!read_case(run, fd, size, name, command_name, test_case))
        return false;
    const char *const end = put_decimal(answer.digits, reference_answer(test_case));
    answer.length = static_cast<std::size_t>(end - answer.digits);
    return true;
}

void answer_standard_input(Run &run)
{
    read_standard_input_as_bytes();
    AnswerText answer;
    clear_error();
    if (answered(run, STDIN_FILENO, 0, "standard input", nullptr, answer) &&
        !wrote_whole(STDOUT_FILENO, answer.digits, answer.length))
        fail_for_system_reason(run, "standard output");
}

// Reports an input that is not there, with the name nearly like it that
// is, and the command that uses it: Explorer hides the .txt that Notepad
// adds; a shell's * leaves out names that begin with a full stop, which
// Explorer shows too, so that a setter types them without it.
// An input named by the pattern *.in that the shell did not expand, as it
// finds no name without a full stop, beside the pattern that finds the
// tests' own: the folder, of `length` bytes, quoted, and the pattern left
// for the shell to expand.
[[gnu::noinline]] void report_missing_pattern(Run &run, const char *name, const char *why_not,
                                              int length)
{
    FileName folder_part;
    FileName pattern;
    (void)std::snprintf(folder_part.bytes, sizeof folder_part.bytes, "%.*s", length, name);
    const std::size_t quoted =
        length == 0 ? 0 : shell_quoted(folder_part.bytes, pattern.bytes, sizeof pattern.bytes);
    (void)std::snprintf(pattern.bytes + quoted, sizeof pattern.bytes - quoted, ".*.in");
    fail(run, name,
         "%s: the shell's * leaves out names that begin with a full stop, such as the tests' "
         "own: gradegen%c%s --answer %c takes them",
         {why_not, run.folder_options, line_ends_option(run), pattern.bytes});
}

[[gnu::noinline]] void report_missing_input(Run &run, const char *name, const char *why_not)
{
    const std::size_t folder = folder_length(name);
    const std::size_t start = folder == 0 ? 0 : folder + (name[folder] == '/' ? 1 : 0);
    const char *const base = name + start;
    const int length = static_cast<int>(start);
    if (shell_globs_names && std::strcmp(base, "*.in") == 0) {
        report_missing_pattern(run, name, why_not, length);
        return;
    }
    FileName near;
    (void)std::snprintf(near.bytes, sizeof near.bytes, "%s.txt", name);
    if (regular_file_at(near.bytes)) {
        char reason[256];
        (void)std::snprintf(reason, sizeof reason,
                            "%%s; %%s is here, named so by an editor that adds .txt, which "
                            "Explorer hides: %s renames it",
                            rename_command);
        // Both paths from where the user stands; `name` is not there.
        static FileName near_from_user;
        static FileName name_from_user;
        path_from_user(run, near.bytes, near_from_user);
        path_from_user(run, name, name_from_user);
        fail(run, name, reason, {why_not, near.bytes, near_from_user.bytes, name_from_user.bytes});
        return;
    }
    if (*base != '.') {
        (void)std::snprintf(near.bytes, sizeof near.bytes, "%.*s.%s", length, name, base);
        if (regular_file_at(near.bytes)) {
            fail(run, name,
                 "%s; %s is here, a name with a full stop before it: gradegen%c%s --answer %q "
                 "takes it",
                 {why_not, near.bytes, run.folder_options, line_ends_option(run), near.bytes});
            return;
        }
    }
    fail(run, name, "%s", {why_not});
}

// Where the name is not NAME.in: reports it, with the rename where only
// the letters' case is wrong, and is true. Out of line, as its room is
// needed only for a name that is wrong.
[[gnu::noinline]] bool reported_misnamed(Run &run, const char *name)
{
    if (named_as_input_but_for_case(name)) {
        static FileName renamed;
        (void)std::snprintf(renamed.bytes, sizeof renamed.bytes, "%.*s.in",
                            static_cast<int>(std::strlen(name) - 3), name);
        // A rename would replace what stands at its name, unless that is
        // the file itself, as where case does not count.
        FileIdentity itself{};
        bool regular = false;
        if (anything_at(renamed.bytes) &&
            !(file_identity(name, itself, regular) && leads_to(renamed.bytes, itself))) {
            fail(run, name,
                 "is not named NAME.in, in small letters, as a judge where case counts needs; "
                 "%s is there too, so it is not renamed: keep the one of the two that is meant",
                 {renamed.bytes});
            return true;
        }
        static FileName name_from_user;
        static FileName renamed_from_user;
        path_from_user(run, name, name_from_user);
        path_from_user(run, renamed.bytes, renamed_from_user);
        char reason[256];
        (void)std::snprintf(reason, sizeof reason,
                            "is not named NAME.in, in small letters, as a judge where case counts "
                            "needs: %s renames it",
                            rename_command);
        fail(run, name, reason, {name_from_user.bytes, renamed_from_user.bytes});
        return true;
    }
    if (named_as_input(name))
        return false;
    fail(run, name, "is not named NAME.in: its answer is %s NAME.out beside it",
         {run.settings.mode == Mode::check ? "looked for in" : "written to"});
    return true;
}

// Reads the input `name`, opened where a regular file was found at it
// where `found_regular`, into `answer`; false where it was reported. Kept
// out of line, as the steps of answer_file() are, so that their rooms do
// not add up on the stack.
[[gnu::noinline]] bool answered_input(Run &run, const char *name, bool found_regular,
                                      FileIdentity &identity, AnswerText &answer)
{
    const OpenedFile input = opened_for_reading(name, found_regular);
    if (input.fd < 0 && input.nothing_there) {
        // The system's reason, as a name that leads nowhere gives it.
        report_missing_input(run, name,
                             input.why_not == system_reason ? input.word : input.why_not);
        return false;
    }
    if (input.fd < 0) {
        fail(run, name, input.why_not, {input.word});
        return false;
    }
    identity = input.identity;
    // Two names of one input may each be answered, but not an input that
    // the run has written as an answer.
    const bool has_answer = !reported_known_elsewhere(run, name, input.identity, true) &&
                            answered(run, input.fd, input.size, name, name, answer);
    (void)close(input.fd);
    return has_answer;
}

// Checks the answer file `out` of the input `name` against its answer
// `text`, with the command that writes it anew where it is wrong.
[[gnu::noinline]] void check_answer_file(Run &run, const char *out, std::string_view text,
                                         const char *name)
{
    VerdictWords words;
    const Verdict verdict = file_difference(out, text, run.settings.line_ends, words);
    if (verdict.reason == nullptr) {
        list_ok(run, out);
        return;
    }
    if (verdict.word != nullptr || std::strchr(verdict.reason, '%') != nullptr) {
        fail(run, out, verdict.reason,
             {verdict.word != nullptr ? verdict.word : run.folder_options});
        return;
    }
    // The way back: the command that writes the answer anew, from where the
    // user stands, after the reason in its own room.
    if (verdict.reason != words.reason)
        (void)std::snprintf(words.reason, sizeof words.reason, "%s", verdict.reason);
    const std::size_t length = std::strlen(words.reason);
    (void)std::snprintf(words.reason + length, sizeof words.reason - length,
                        " (gradegen%%c%%s --answer %%q %s)",
                        verdict.nothing_there ? "writes it" : "writes it anew");
    fail(run, out, words.reason, {run.folder_options, line_ends_option(run), name});
}

// Writes `text` into the answer file `as_answer`, or checks it there.
[[gnu::noinline]] void give_answer(Run &run, const KnownFile &as_answer, std::string_view text,
                                   const char *next)
{
    FileName out;
    if (!name_of(as_answer, out)) {
        fail(run, as_answer.name, std::strerror(ENAMETOOLONG));
        return;
    }
    if (run.settings.mode == Mode::check)
        check_answer_file(run, out.bytes, text, as_answer.name);
    else
        write_file(run, out.bytes, text, as_answer, next);
}

// Answers the input argv[word], at which a regular file was found where
// `found_regular`; `next` names the input after it, or is null.
void answer_file(Run &run, char **argv, int word, bool found_regular, const char *next)
{
    const char *const name = argv[word];
    FileIdentity identity;
    AnswerText answer;
    if (reported_misnamed(run, name) || !answered_input(run, name, found_regular, identity, answer))
        return;
    give_answer(run, {identity, name, true}, std::string_view(answer.digits, answer.length), next);
}

// Whether two names lie in one folder, as they are spelt.
bool one_folder(const char *a, const char *b)
{
    const std::size_t length = folder_length(a);
    return length == folder_length(b) && std::memcmp(a, b, length) == 0;
}

// Holds the folder of the input argv[word]; false where another holds it.
// Out of line, so that its rooms are not on the stack under every answer.
[[gnu::noinline]] bool took_folder_of(Run &run, const char *input)
{
    const std::size_t length = folder_length(input);
    if (length == 0)
        return took_folder(run, ".", run.folder_in_words);
    FileName path;
    FileName quoted;
    char in_words[sizeof "the folder of " + sizeof quoted.bytes];
    if (length >= sizeof path.bytes)
        return true;
    std::memcpy(path.bytes, input, length);
    path.bytes[length] = '\0';
    // A folder that is not there holds no file to guard: the input's own
    // report says what is missing.
    if (!anything_at(path.bytes))
        return true;
    // In the words of a message, as a command's words are: quoted.
    (void)shell_quoted(input, quoted.bytes, sizeof quoted.bytes);
    (void)std::snprintf(in_words, sizeof in_words, "the folder of %s", quoted.bytes);
    return took_folder(run, path.bytes, in_words);
}

// Each word of the batch that is a file's name, in order, and whether `--`
// has been passed: "-" before it is standard input.
struct Batch {
    int argc;
    char **argv;
    int word = 0;
    bool after_end = false;

    bool is_standard_input() const { return !after_end && std::strcmp(argv[word], "-") == 0; }
};

bool next_input(Batch &batch)
{
    batch.word = next_file(batch.argc, batch.argv, batch.word + 1, batch.after_end);
    return batch.word != 0;
}

// Remembers the names of the input `name`, in the folder of identity
// `folder`: its own and, where it is a symbolic link, the name that it
// leads to, where an answer that is a link may end as well.
void remember_names_of(Run &run, const char *name, const FileIdentity &folder)
{
    remember_input_name(run, name, folder, false);
    FileName end;
    FileIdentity end_folder;
    if (!final_path(name, end.bytes, sizeof end.bytes) || std::strcmp(end.bytes, name) == 0 ||
        !folder_of(end.bytes, end_folder))
        return;
    const std::size_t size = std::strlen(end.bytes) + 1;
    auto *const copy = static_cast<char *>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, end.bytes, size);
        remember_input_name(run, copy, end_folder, true);
    }
}

// Knows every input of the batch before any answer is written, by the file
// that stands at its name and by the name itself, and marks in
// `found_regular`, where it is not null, the words that name a regular
// file. The tables have room for every input and its answer first: where
// they cannot, no answer is written, as one might be written into an input
// that they left out.
[[gnu::noinline]] bool knew_inputs(Run &run, int argc, char **argv, bool *found_regular)
{
    std::size_t files = 0;
    for (Batch batch{argc, argv}; next_input(batch);)
        ++files;
    clear_error();
    if (!made_room(run, 2 * files) || !made_room_for_names(run, files)) {
        errno = ENOMEM;
        fail(run, nullptr,
             "cannot keep the names of the batch's %s files in memory (%s): no answer was written",
             {decimal(static_cast<std::int64_t>(files)).digits, failure_reason().words});
        return false;
    }
    // The input before, whose folder's identity the next in it shares.
    const char *before = nullptr;
    std::size_t before_length = 0;
    FileIdentity folder;
    for (Batch batch{argc, argv}; next_input(batch);) {
        const char *const name = argv[batch.word];
        if (batch.is_standard_input() || !named_as_input(name))
            continue;
        const std::size_t length = folder_length(name);
        if (before == nullptr || length != before_length || std::memcmp(before, name, length) != 0)
            before = folder_of(name, folder) ? name : nullptr;
        before_length = length;
        if (before != nullptr)
            remember_names_of(run, name, folder);
        FileIdentity identity;
        bool regular = false;
        if (file_identity(name, identity, regular))
            remember(run, {identity, name, false});
        if (found_regular != nullptr)
            found_regular[batch.word] = regular;
    }
    return true;
}

} // namespace

bool read_input_file(Run &run, const char *name, Case &test_case, FileText &text)
{
    if (name == nullptr) {
        read_standard_input_as_bytes();
        return read_case(run, STDIN_FILENO, 0, "standard input", nullptr, test_case, &text);
    }
    const OpenedFile input = opened_for_reading(name);
    if (input.fd < 0) {
        fail(run, name, input.why_not, {input.word});
        return false;
    }
    const bool read = read_case(run, input.fd, input.size, name, name, test_case, &text);
    (void)close(input.fd);
    return read;
}

// Where every input named is missing from the run's folder, and each name
// begins with a full stop, as the tests' own do: the copy most likely left
// them out, which the last line says, with the way to copy them whole.
[[gnu::noinline]] void report_inputs_left_out(Run &run, int argc, char **argv)
{
    Batch batch{argc, argv};
    int missing = 0;
    while (next_input(batch)) {
        const char *const name = argv[batch.word];
        if (batch.is_standard_input() || folder_length(name) != 0 || name[0] != '.' ||
            anything_at(name))
            return;
        ++missing;
    }
    if (missing < 2)
        return;
    char reason[512];
    (void)std::snprintf(reason, sizeof reason, "none of the inputs named is in %%c; %s",
                        whole_folder_copy);
    fail(run, nullptr, reason, {run.folder_in_words, run.folder_path});
}

void answer_inputs(Run &run, int argc, char **argv)
{
    Batch batch{argc, argv};
    if (!next_input(batch)) {
        answer_standard_input(run);
        return;
    }
    // What the batch found at each word, so that an input is not looked at
    // twice; without the memory for it, each is looked at again.
    auto *const found_regular = static_cast<bool *>(std::calloc(argc, sizeof(bool)));
    if (!knew_inputs(run, argc, argv, found_regular)) {
        std::free(found_regular);
        return;
    }
    // The folder of the inputs held now, by one of them, and whether it is
    // held by another.
    const char *held_for = nullptr;
    bool skipped = false;
    for (; batch.word != 0;) {
        Batch after = batch;
        const char *const next = next_input(after) ? argv[after.word] : nullptr;
        if (batch.is_standard_input()) {
            answer_standard_input(run);
        } else {
            const char *const name = argv[batch.word];
            if (held_for == nullptr || !one_folder(held_for, name)) {
                held_for = name;
                skipped = !took_folder_of(run, name);
            }
            if (!skipped)
                answer_file(run, argv, batch.word,
                            found_regular != nullptr && found_regular[batch.word], next);
        }
        batch = after;
    }
    std::free(found_regular);
    report_inputs_left_out(run, argc, argv);
}
