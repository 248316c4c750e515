// gradegen --check: the judgement of one file of the folder.
#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <string_view>

// A file's verdict: why it does not hold exactly the text, or null where it
// does; and whether nothing at all stands at its name.
struct Verdict {
    const char *reason = nullptr;
    bool nothing_there = false;
    // A word from outside that each "%s" of the reason stands for, or null.
    const char *word = nullptr;
};

// The verdict on the file `name` against `text`, the bytes that gradegen
// writes with `line_ends`. The reason stays valid until the next call. A
// reason that gives a command to run holds "%s" where the run's options
// that name its folder belong, for report() to fill in.
Verdict file_difference(const char *name, std::string_view text, LineEnds line_ends);

// How many bytes of a file are read to judge it against `text`: no more
// than a copy with each line end made two bytes and a UTF-8 byte-order mark,
// and two bytes more.
std::size_t read_limit(std::string_view text, LineEnds line_ends);
