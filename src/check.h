// gradegen --check: the judgement of one file of the folder.
#pragma once

#include "platform.h"
#include "vocabulary.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

// Room for the words of a verdict, which the caller owns: the reason where
// it is made, the system's too, and a word from outside that it quotes.
struct VerdictWords {
    char reason[sizeof FailureReason::words];
    // The file as it was opened, whose word a reason may quote.
    OpenedFile file;
    // Whether the file is right but for its line ends, which are all of the
    // other kind, and no byte-order mark stands before it.
    bool all_of_other_kind;
};

// A file's verdict: why it does not hold exactly the text, or null where it
// does; and whether nothing at all stands at its name. The reason is a
// constant or lies in the caller's VerdictWords.
struct Verdict {
    const char *reason = nullptr;
    bool nothing_there = false;
    // A word from outside that each "%s" of the reason stands for, or null.
    const char *word = nullptr;
    // The file that was read, where one was.
    bool opened = false;
    FileIdentity identity;
    // Whether the file was read whole enough to judge, and its bytes are
    // not the text.
    bool bytes_wrong = false;
};

// The verdict on the file `name` against `text`, the bytes that gradegen
// writes with `line_ends`. A reason that gives a command to run holds "%c"
// where the run's options that name its folder belong, for report() to
// fill in.
Verdict file_difference(const char *name, std::string_view text, LineEnds line_ends,
                        VerdictWords &words);

// Room for the words of one byte that check names, as "byte 0xff".
using FoundWords = char[sizeof "byte 0xff"];

// What stands at position p of a copy, in the words of the damage that
// copies through editors and other tools suffer, and how many bytes that
// damage takes (0 where taking none away could help). `whole` tells
// whether the copy was read to its end, and `line_end_expected` whether a
// line end belongs at p, where a CR is a CR alone. Words that are not
// constant are put into `words`.
struct FoundDamage {
    const char *words;
    std::size_t length;
};
FoundDamage found_damage(std::string_view copy, std::size_t p, bool whole, bool line_end_expected,
                         FoundWords &words);

// Reads the first `limit` bytes of a file, or all of a shorter one, into
// `bytes`, which has room for them. A file that held `size` bytes when it
// was opened (0 where that is not known, as of a pipe, or of a file that
// the system calls empty, as some hold bytes all the same) is read that far,
// with no call more to find its end. On failure errno holds the reason.
bool read_start(int fd, std::size_t limit, std::uint64_t size, char *bytes, std::string_view &seen);

// The UTF-8 byte-order mark, which Windows editors may put before a text.
inline constexpr std::string_view utf8_mark = "\xef\xbb\xbf";

// Whether `copy` is UTF-16 text after a byte-order mark, of either order.
bool begins_utf16_text(std::string_view copy);

// How many bytes of a file are read to judge it against `text`: no more
// than a copy with each line end made two bytes and a UTF-8 byte-order mark,
// and two bytes more.
std::size_t read_limit(std::string_view text, LineEnds line_ends);

// Whether every line of the file `name` ends as `line_ends` says: a look at
// an input file that a check has not reached yet.
bool ends_lines_as(const char *name, LineEnds line_ends);

// The reason, in `words`, for an input file that is right but for its line
// ends, all of the other kind, where other input files end theirs as asked:
// no check takes both, so only data written anew, with either kind, mend
// the folder. Each command holds "%s" where the run's folder options belong.
// The words of a file whose line ends are not those asked for, into
// `reason` of `room` bytes: "has SEEN line ends, not ASKED", the mark named
// first where the file has one. The length, as snprintf gives it.
std::size_t line_ends_not_asked(char *reason, std::size_t room, const char *seen, const char *asked,
                                bool marked);

// The ways back for judges that want either kind of line ends, added in
// brackets after the `length` bytes of `reason`: each "for a judge that
// wants KIND: COMMAND", apart by "; for one that wants". Each command may
// hold slots of its own.
struct JudgesWay {
    const char *kind;
    const char *command;
};
void add_judges_ways(char *reason, std::size_t room, std::size_t length,
                     std::initializer_list<JudgesWay> ways);

const char *mixed_line_ends_reason(VerdictWords &words, LineEnds line_ends);
