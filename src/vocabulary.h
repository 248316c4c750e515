// What the command line, the check of a file and the driver share: what a
// run does and with which line ends, the line ends' bytes and words, and the
// size of the data. It depends on no other unit of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the run does with the text of each test file: write it into the
// file, or compare the file with it.
enum class Mode { write, check };

// How the lines of the input files end, in writing and in checking.
enum class LineEnds { lf, crlf };

// The platform's own line ends: what its text files have.
#ifdef _WIN32
constexpr LineEnds platform_line_ends = LineEnds::crlf;
#else
constexpr LineEnds platform_line_ends = LineEnds::lf;
#endif

// How the data are written or checked. main takes them from the command
// line once, before any file is touched.
struct Settings {
    Mode mode = Mode::write;
    LineEnds line_ends = platform_line_ends;
    // Whether the run answers the inputs that the command line names
    // (--answer), in place of the ten files.
    bool answer = false;
    // Whether the run judges which wrong solutions the ten tests and the
    // inputs that the command line names let through (--strength).
    bool strength = false;
    // How --strength runs the setter's programs (--wrong=, --right=), which
    // it reads from the command line when it runs them: whether any is
    // named; the processor time and the resident memory that bound a run;
    // the random tests tried on each program that the set does not fail;
    // and where those tests start.
    bool runs_programs = false;
    std::uint32_t time_limit_ms = 2000;
    std::uint32_t memory_limit_mib = 256;
    std::uint32_t tries = 2000;
    std::uint64_t seed = 1;
    // Whether --strength also lists its verdicts as a grid (--table).
    bool table = false;
};

// Each kind of line end, in the order of LineEnds: its bytes, the name by
// which messages call it, and the value by which --line-ends asks for it.
struct LineEndsWords {
    std::string_view bytes;
    const char *name;
    const char *option_value;
};
constexpr LineEndsWords line_ends_words[] = {{"\n", "LF", "lf"}, {"\r\n", "CR LF", "crlf"}};

constexpr const LineEndsWords &words_of(LineEnds line_ends)
{
    return line_ends_words[static_cast<int>(line_ends)];
}

constexpr std::string_view line_end_bytes(LineEnds line_ends)
{
    return words_of(line_ends).bytes;
}

constexpr const char *line_ends_name(LineEnds line_ends)
{
    return words_of(line_ends).name;
}

constexpr const char *line_ends_option_value(LineEnds line_ends)
{
    return words_of(line_ends).option_value;
}

constexpr LineEnds other_line_ends(LineEnds line_ends)
{
    return line_ends == LineEnds::lf ? LineEnds::crlf : LineEnds::lf;
}

// A number in decimal, as a message's word.
struct Decimal {
    char digits[sizeof "-9223372036854775808"] = {};
};

// Writes `value` in decimal at `at`, which has room for 20 characters, and
// returns the end. It is the program's own: the C++ library of some builds
// keeps std::to_chars out of line, and the program keeps to the C library.
inline char *put_decimal(char *at, std::int64_t value)
{
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *at++ = '-';
        magnitude = 0 - magnitude;
    }
    char reversed[20];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0)
        *at++ = reversed[--count];
    return at;
}

inline Decimal decimal(std::int64_t value)
{
    Decimal text;
    (void)put_decimal(text.digits, value);
    return text;
}

// Whether `text` begins with `start`: substr() would throw, and the
// program keeps to the C library.
inline bool begins_with(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && std::string_view(text.data(), start.size()) == start;
}

// The most values that a row of a case holds, and the same number as the
// reasons and the usage text write it.
constexpr std::size_t most_values = 14;
#define MOST_VALUES_IN_WORDS "14"

// Whether a number's decimal digits are `digits`.
constexpr bool written_as(std::size_t number, const char *digits)
{
    std::size_t value = 0;
    for (; *digits != '\0'; ++digits)
        value = value * 10 + static_cast<std::size_t>(*digits - '0');
    return value == number;
}
static_assert(written_as(most_values, MOST_VALUES_IN_WORDS));

// The most bytes that one test file holds: the count's line, and two rows of
// the most values, each value at most 11 characters ("-2147483648") and
// each followed by a space or a line end of up to two bytes.
constexpr std::size_t text_capacity = 2 + 2 + 2 * most_values * (11 + 2);

// The longest message, its line end included. A longer one is cut at a
// letter's edge and ends in the cut mark, so that it still leaves in one
// write.
constexpr std::size_t message_capacity = 65536;
constexpr char message_cut_mark[] = " [cut]";

// What is said of a file whose last line has no line end, as Notepad saves
// one where Enter was not pressed at its end.
constexpr char last_line_unended[] = ": the last line has no line end";
constexpr char notepad_leaves_it[] = "Notepad ends no last line by itself";
