// The tests that --strength suggests adding, each with the command that
// writes it from where the user stands, numbered by the first numbers free
// in the folder: 1 to 5, as a setter's own tests are numbered, then from 11
// on. A test suggested twice keeps its number.
#pragma once

#include "problem.h"
#include "run.h"

#include <cstddef>

// Room for a test for each wrong solution of the catalogue and each program
// that a run judges.
constexpr std::size_t most_setter_programs = 64;
constexpr std::size_t most_suggestions = 32 + most_setter_programs;

struct Suggestions {
    Case cases[most_suggestions] = {};
    int numbers[most_suggestions] = {};
    std::size_t count = 0;
    int last_number = 0;
};

// The number of the suggested test that holds `test_case`.
int number_for(Suggestions &suggestions, const Case &test_case);

// The command that writes `test_case` as input `number` and answers it:
// the command of the platform's shell that writes the file, then gradegen
// --answer, each as typed where the user stands.
struct TestCommand {
    char text[std::size_t{4096} * 5 + sizeof(Case) * 12 + 256];
};
// Kept in the caller's room, as it is large for a stack.
void make_test_command(const Run &run, const Case &test_case, int number, TestCommand &command);

// Whether two cases are the same test.
bool same_case(const Case &a, const Case &b);
