// gradegen --strength: which of the problem's usual wrong solutions a set of
// tests lets through.
#pragma once

#include "run.h"

// Judges the set made of the ten tests and of the input files that the
// command line names (see next_file), read as --answer reads them: lists,
// for each wrong solution, the first test that catches it, or a small test
// that would, with the command that adds it; then how many the set
// catches. The run's status is 1 where the set lets any through.
void judge_strength(Run &run, int argc, char **argv);
