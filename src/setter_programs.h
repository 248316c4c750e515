// gradegen --strength --wrong=PROGRAM --right=PROGRAM: the setter's own
// solutions run on the whole set as a judge runs them, each wrong one to be
// caught and each right one to pass; where the set lets a wrong one
// through, or a right one passes it, a search for a test that tells.
#pragma once

#include "problem.h"
#include "run.h"
#include "suggested_tests.h"
#include "ten_files.h"

#include <cstddef>

// A test of the set, by the name that the lines give it, and its file's
// own bytes, which a program reads.
struct SetTest {
    const char *name;
    Case test_case;
    FileText text;
};

// The set, grown as its tests are read.
struct TestSet {
    SetTest *tests = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;

    TestSet() = default;
    TestSet(const TestSet &) = delete;
    TestSet &operator=(const TestSet &) = delete;
    ~TestSet();
};

// Adds a test; false where no memory can be had for it.
bool added(TestSet &set, const SetTest &test);

// Whether every program that the command line names can be run; where not,
// says why, before anything runs, and the run's status is 2.
bool programs_runnable(Run &run, int argc, char **argv);

// Runs each program on every test of the set, and lists what became of it:
// the first test where it fails, or the test that a search found, or that
// none was found. The run's status is 1 where a wrong one is let through or
// a right one fails.
void judge_setter_programs(Run &run, int argc, char **argv, const TestSet &set,
                           Suggestions &suggestions);
