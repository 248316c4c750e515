// gradegen --answer: whether a text is an input of the problem in the form
// that gradegen writes its own, and the case that it holds.
#pragma once

#include "problem.h"
#include "vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The most bytes of an input that are read: more than the longest input
// that can be right, so that a longer file is found wrong at once.
constexpr std::size_t input_read_limit = text_capacity + 1;

// Room for the words of a reason, which the caller owns: the reason, a
// word of the text that it quotes, and what a reason adds of a row.
struct FaultWords {
    char reason[512];
    char token[24 + sizeof "..."];
    char holds[sizeof ": the row holds more than 1234567890 values, not 1234567890"];
    // Where the damage that a reason names stands, and how many bytes it
    // takes (0 where taking them away would not help).
    std::size_t damage_at;
    std::size_t damage_length;
};

// What a command could mend of a file that is not an input: its line
// ends, all of the other kind, where it is right but for them; the UTF-8
// byte-order mark that it begins with, where it is right but for that (and
// perhaps its line ends); its being UTF-16 text after a byte-order mark.
enum class Mendable { no, line_ends, without_mark, as_utf8 };

// Why a text is not an input, or null `reason` where it is one; both point
// into the caller's FaultWords. Where `token` is set, the reason's "%s"
// stands for it: a word of the text, cut short where it is long. Otherwise
// the reason gives a command, whose slots stand, in order, for the run's
// folder options, its action ("--answer "), what comes before the input's
// name ("< " where it is standard input's), the name, and what the command
// does ("answers it"). `mendable` says what a command could mend.
struct InputFault {
    const char *reason = nullptr;
    const char *token = nullptr;
    Mendable mendable = Mendable::no;

    bool has_reason() const { return reason != nullptr; }
    bool has_token() const { return token != nullptr; }
};

// Reads `text`, the start of an input file (all of it where `whole`), as
// three lines: the count n from 0 to most_values, then the rows A and B of
// n whole numbers each, separated by one space, every line ended by
// `line_ends` and nothing after the third. Puts the case into `test_case`,
// where the products and their sum fit the 32 bits of the reference answer.
InputFault read_input_text(std::string_view text, bool whole, LineEnds line_ends, Case &test_case,
                           FaultWords &words);
