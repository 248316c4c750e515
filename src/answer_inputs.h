// gradegen --answer: the reference answer of input files that a setter
// writes, each checked against the form of the input first.
#pragma once

#include "vocabulary.h"

// Answers the input files that the command line names (see next_file),
// or standard input for none or for "-": writes each answer into the .out
// file beside its input, or with --check compares the file with it.
// `folder_options` are the run's options that name its folder, as a shell
// takes them, and `here_in_words` the folder in words. Returns the exit
// status.
int answer_inputs(int argc, char **argv, const Settings &settings, const char *folder_options,
                  const char *here_in_words);
