// What gradegen's command line asks for.
#pragma once

#include "vocabulary.h"

#include <cstddef>

// A folder named with -C, -CDIR or --directory=DIR: the word that holds it,
// and where in the word its name begins.
struct Folder {
    int word = 0;
    std::size_t start = 0;
};

// What a command line asks for: the data, written or checked with the
// settings in the folders named; or the usage or version text in their
// place; or nothing, as it was refused.
struct Request {
    enum class Action { data, usage, version, refused };
    Action action = Action::data;
    Settings settings;
};

// Reads the command line up to its end or to `--`. It stops at the first
// word that it refuses, which is reported on standard error.
Request requested(int argc, char **argv);

// The folders that a command line names, in order, each to be entered from
// the one before, as make -C does: finds the first named at or after word i
// and returns the word after it, or 0 when there is none. However many
// there are, nothing is kept of them but the command line itself.
int next_folder(int argc, char **argv, int i, Folder &folder);

// The names of the input files that --answer is given, in order: the words
// that are no option, and every word after `--`. Returns the next at or
// after word i, or 0 when there is none. `after_end` starts false and tells
// the calls that follow whether `--` has been passed.
int next_file(int argc, char **argv, int i, bool &after_end);

// The setter's programs that --strength runs, in order: finds the next
// --wrong=PROGRAM or --right=PROGRAM at or after word i, and returns its
// word (PROGRAM starts after the '='), or 0 when there is none; `right`
// tells which.
int next_program(int argc, char **argv, int i, bool &right);

// Prints the usage text on standard output.
void print_usage();

extern const char version[];
