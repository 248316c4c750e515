// --check of the ten files: each file held against its text, and what the
// folder holds instead where they are not there.
#pragma once

#include "run.h"

// Checks the ten files in the run's folder, listing each that is right and
// reporting each that is not.
void check_test_set(Run &run);
