// gradegen --answer: the reference answer of input files that a setter
// writes, each checked against the form of the input first.
#pragma once

#include "problem.h"
#include "run.h"
#include "ten_files.h"

// Answers the input files that the command line names (see next_file),
// or standard input for none or for "-": writes each answer into the .out
// file beside its input, or with --check compares the file with it.
void answer_inputs(Run &run, int argc, char **argv);

// Reads the input file `name` (standard input for null) as --answer reads
// it, into `test_case`, and its own bytes into `text`; false where it
// cannot be read or breaks the form, which is reported as --answer reports
// it.
bool read_input_file(Run &run, const char *name, Case &test_case, FileText &text);
