// gradegen --answer: whether a text is an input of the problem in the form
// that gradegen writes its own, and the case that it holds.
#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The most bytes of an input that are read: more than the longest input
// that can be right, so that a longer file is found wrong at once.
constexpr std::size_t input_read_limit = text_capacity + 1;

// Why a text is not an input, or null `reason` where it is one. The reason
// stays valid until the next call. Where `token` is set, the reason's "%s"
// stands for it: a word of the text, cut short where it is long. Otherwise
// the reason gives a command, whose slots stand, in order, for the run's
// folder options, its action ("--answer "), the file's name and what the
// command does ("answers it").
struct InputFault {
    const char *reason = nullptr;
    const char *token = nullptr;
};

// Reads `text`, the start of an input file (all of it where `whole`), as
// three lines: the count n from 0 to most_values, then the rows A and B of
// n whole numbers each, separated by one space, every line ended by
// `line_ends` and nothing after the third. Puts the case into n and the
// rows A and B, where the products and their sum fit the 32 bits of the
// reference answer.
InputFault input_fault(std::string_view text, bool whole, LineEnds line_ends, std::int32_t &n);
