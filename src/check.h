// gradegen --check: the judgement of one file of the folder.
#pragma once

#include "gradegen.h"

#include <cstddef>
#include <string_view>

// Why the file `name` does not hold exactly `text`, the bytes that gradegen
// writes with `line_ends`; null when it does. The reason stays valid until
// the next call.
const char *file_difference(const char *name, std::string_view text, LineEnds line_ends);

// How many bytes of a file are read to judge it against `text`: no more
// than a copy with each line end made two bytes and a UTF-8 byte-order mark,
// and two bytes more.
std::size_t read_limit(std::string_view text, LineEnds line_ends);
