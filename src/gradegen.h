// Shared by the driver and writer (gradegen.cpp), the reference answer
// (answer.cpp), the command line (command_line.cpp) and the check of a
// folder (check.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// The problem's numbers are 32-bit, and print_number holds room for the
// longest of them.
static_assert(std::is_same<std::int32_t, int>::value, "int must be 32 bits wide");

// The rows of the current case, at positions 1 to n; position 0 is never used.
extern std::int32_t A[15];
extern std::int32_t B[15];

// The name of the current test file, whether it is being written or
// checked, sized for the longest name.
extern char in[sizeof ".10.out"];

// What the run does with the text of each test file: write it into the
// file, or compare the file with it.
enum class Mode { write, check };

// How the lines of the input files end, in writing and in checking.
enum class LineEnds { lf, crlf };

// How the data are written or checked. main takes them from the command
// line once, before any file is touched.
struct Settings {
    Mode mode = Mode::write;
    // The platform's own: what its text files have.
#ifdef _WIN32
    LineEnds line_ends = LineEnds::crlf;
#else
    LineEnds line_ends = LineEnds::lf;
#endif
};

// Whether `text` begins with `start`. substr() would bring in the C++
// library's exceptions, and with it the library itself, whose loading costs
// more than a whole run.
inline bool begins_with(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && std::string_view(text.data(), start.size()) == start;
}

// The bytes that end a line, and the name by which messages call them.
std::string_view line_end_bytes(LineEnds line_ends);
const char *line_ends_name(LineEnds line_ends);

// Starts the file named by `pattern` with the test number k, after
// finishing the one before. When writing, standard output is pointed at it,
// and its text is written there whole once it is complete; when checking,
// the file is compared with that text. A file that fails is reported on
// standard error, and the run goes on.
void open_test_file(const char *pattern, std::int32_t k);

// Adds a number in decimal to the text of the current test file, then
// `after`: "", " " or "\n", which becomes the line end of the settings.
void print_number(std::int32_t value, const char *after);

// Draws the case of one test into A and B and writes it as an input file.
void write_case(std::int32_t n);

// The answer to the case held at positions 1 to n of A and B.
std::int32_t reference_answer(std::int32_t n);

// Writes the expected-output file of test k.
void write_answer(std::int32_t k, std::int32_t n);

// The most bytes that one test file holds: a case has at most 14 values a
// row, each at most 11 characters and a separator or a line end of up to
// two bytes.
constexpr std::size_t text_capacity = 2 * 14 * 13 + 16;
