// Runs of a setter's program on Windows: not made yet, so that --wrong and
// --right refuse at once, before anything runs.
#include "jobs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
