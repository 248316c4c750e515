// What a setter's program printed, judged as a judge that compares words
// judges it: right where its words are the answer's, whatever the space
// between them. The output is taken as it comes, piece by piece, and only
// its first word is kept, for the line that names what it printed.
#pragma once

#include "shown_letters.h"
#include "vocabulary.h"

#include <cstddef>
#include <cstdint>

struct ProgramOutput {
    // The one word that a right output holds.
    Decimal answer;
    std::uint64_t bytes = 0;
    std::uint64_t words = 0;
    // Whether the word being read, if any, is the answer so far, and how
    // much of it has been read.
    bool in_word = false;
    bool word_matches = false;
    std::size_t word_length = 0;
    // Whether every word ended so far was the answer, in its place.
    bool right_so_far = true;
    // The start of the first word, cut where it is long: bytes, which may
    // be any but space.
    char first_word[28] = {};
    std::size_t first_word_length = 0;
    bool first_word_cut = false;
};

// An output about to be read, whose right words are `answer`.
ProgramOutput expected_output(std::int64_t answer);

// Takes the next `length` bytes of the output.
void take_output(ProgramOutput &output, const char *bytes, std::size_t length);

// Whether the output, read to its end, holds the answer's words alone.
bool printed_the_answer(const ProgramOutput &output);

// What it printed, in words for a line: "nothing", or its first word, with
// "..." where it was cut and " and more" where more words follow, each
// letter shown as a message shows it (a NUL, say, escaped).
struct PrintedWords {
    char text[escaped_letter_room * sizeof(ProgramOutput::first_word) + sizeof "... and more"] = {};
};
PrintedWords printed_words(const ProgramOutput &output);
