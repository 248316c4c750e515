// The names of a setter's tests: an input is NAME.in, its answer NAME.out,
// and a numbered test K is .K.in and .K.out, as the ten are.
#pragma once

#include <cstdint>

// Whether the name is NAME.in, NAME not empty.
bool named_as_input(const char *name);

// Whether the name ends in .in with a letter of the other case, as .IN: a
// file system that ignores case finds the file, but a judge where case
// counts would not take it for a test's input.
bool named_as_input_but_for_case(const char *name);

// The names of test number k: ".K.in" and ".K.out".
struct NumberedName {
    char bytes[sizeof ".-9223372036854775808.out"] = {};
};
NumberedName numbered_input(std::int64_t k);
NumberedName numbered_answer(std::int64_t k);
