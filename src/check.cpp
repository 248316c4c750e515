// gradegen --check: whether a file of the working folder holds exactly the
// bytes that gradegen writes there, and where it does not, why. It reads no
// more of a file than could still be a copy of the text with other line ends,
// so that a huge file is found wrong at once. Like the rest of the program it
// keeps to fixed buffers and the C library, so that it starts as fast as the
// plain run.

#include "check.h"

#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

#ifdef _WIN32
// Binary mode, so as to see every byte.
constexpr int read_only = O_RDONLY | O_BINARY;
#else
// Should a FIFO or a terminal take the name's place after it was looked at,
// it must neither make the check wait for a writer nor become the
// controlling terminal.
constexpr int read_only = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// Room for every text that still has to be judged whole: the longest text
// with each of its line ends two bytes, and two bytes more (see read_limit).
using Buffer = char[2 * text_capacity + 2];

// Reads the first `limit` bytes of a file, or all of a shorter one, into
// `bytes`. On failure errno holds the reason.
bool read_start(int fd, std::size_t limit, Buffer &bytes, std::string_view &seen)
{
    std::size_t got = 0;
    while (got < limit) {
        // Windows' read takes an unsigned count; the limit is small.
        const auto count = read(fd, bytes + got, static_cast<unsigned>(limit - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    seen = {bytes, got};
    return true;
}

// The length of the line end at position p, LF or CR LF, or 0 when none
// begins there.
std::size_t line_end_at(std::string_view text, std::size_t p)
{
    if (text[p] == '\n')
        return 1;
    return text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n' ? 2 : 0;
}

// The kind of the line ends in a text, by name, or "" where it has none.
const char *line_ends_in(std::string_view text)
{
    bool lf = false;
    bool cr_lf = false;
    for (std::size_t p = 0; p < text.size(); ++p)
        if (text[p] == '\n')
            (p > 0 && text[p - 1] == '\r' ? cr_lf : lf) = true;
    if (lf && cr_lf)
        return "mixed LF and CR LF";
    return cr_lf ? line_ends_name(LineEnds::crlf) : lf ? line_ends_name(LineEnds::lf) : "";
}

using Words = char[sizeof "byte 0xff"];

// What stands at position p of a text, in words.
const char *described(std::string_view text, std::size_t p, Words &words)
{
    if (p >= text.size())
        return "the end of the file";
    if (line_end_at(text, p) > 0)
        return "a line end";
    const auto c = static_cast<unsigned char>(text[p]);
    if (c == ' ')
        return "a space";
    if (c == '\r')
        return "a CR";
    if (c > ' ' && c < 0x7f)
        (void)std::snprintf(words, sizeof words, "'%c'", c);
    else
        (void)std::snprintf(words, sizeof words, "byte 0x%02x", c);
    return words;
}

char reason[sizeof "line 1234567890, column 1234567890: expected the end of the file, found the "
                   "end of the file; the lines before it end in mixed LF and CR LF, not CR LF"];

// Where a copy first differs from the text, with any line end taken for any
// other: positions in each, and the line and column that they share.
struct Place {
    std::size_t in_text = 0;
    std::size_t in_copy = 0;
    std::size_t line = 1;
    std::size_t column = 1;
};

Place first_difference(std::string_view text, std::string_view copy)
{
    Place place;
    while (place.in_text < text.size() && place.in_copy < copy.size()) {
        const std::size_t text_end = line_end_at(text, place.in_text);
        const std::size_t copy_end = line_end_at(copy, place.in_copy);
        if (text_end > 0 && copy_end > 0) {
            place.in_text += text_end;
            place.in_copy += copy_end;
            ++place.line;
            place.column = 1;
        } else if (text_end == 0 && copy_end == 0 && text[place.in_text] == copy[place.in_copy]) {
            ++place.in_text;
            ++place.in_copy;
            ++place.column;
        } else {
            break;
        }
    }
    return place;
}

// Where only the line ends differ: which they are, and, where they are all
// of the other kind, the option that checks such data.
const char *line_ends_reason(std::string_view seen, LineEnds line_ends)
{
    const char *const seen_ends = line_ends_in(seen);
    const LineEnds other = line_ends == LineEnds::lf ? LineEnds::crlf : LineEnds::lf;
    const int length = std::snprintf(reason, sizeof reason, "has %s line ends, not %s", seen_ends,
                                     line_ends_name(line_ends));
    if (length > 0 && std::strcmp(seen_ends, line_ends_name(other)) == 0)
        (void)std::snprintf(reason + length, sizeof reason - static_cast<std::size_t>(length),
                            " (--line-ends=%s checks %s data)",
                            other == LineEnds::lf ? "lf" : "crlf", seen_ends);
    return reason;
}

// Where the content differs: the place and what stands there in each, and
// how the lines before it end where that is the other way.
const char *content_reason(std::string_view text, std::string_view seen, const Place &place,
                           LineEnds line_ends)
{
    Words expected_words;
    Words seen_words;
    const int length =
        std::snprintf(reason, sizeof reason, "line %zu, column %zu: expected %s, found %s",
                      place.line, place.column, described(text, place.in_text, expected_words),
                      described(seen, place.in_copy, seen_words));
    const char *const expected_ends = line_ends_name(line_ends);
    const char *const ends_before = line_ends_in(std::string_view(seen.data(), place.in_copy));
    if (length > 0 && *ends_before != '\0' && std::strcmp(ends_before, expected_ends) != 0)
        (void)std::snprintf(reason + length, sizeof reason - static_cast<std::size_t>(length),
                            "; the lines before it end in %s, not %s", ends_before, expected_ends);
    return reason;
}

// Why the first bytes of a file, `seen`, are not `text`; null when they are.
// A read that stopped at its limit is longer than any copy of the text, so
// it is never right, never empty, and differs in content within what it
// holds.
const char *judged(std::string_view text, std::string_view seen, LineEnds line_ends)
{
    if (seen == text)
        return nullptr;
    if (seen.empty())
        return "is empty";
    const Place place = first_difference(text, seen);
    if (place.in_text == text.size() && place.in_copy == seen.size())
        return line_ends_reason(seen, line_ends);
    return content_reason(text, seen, place, line_ends);
}

} // namespace

// How many bytes of a file are read to judge it against `text`. A copy
// whose line ends were all made two bytes is the longest that can still
// match up to its last line end, so the read takes that length and two bytes
// more: the first tells a longer file, and the second tells whether a CR
// standing right after the text begins a CR LF.
std::size_t read_limit(std::string_view text, LineEnds line_ends)
{
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    const std::size_t lf_length = line_ends == LineEnds::crlf ? text.size() - lines : text.size();
    return lf_length + lines + 2;
}
const char *not_a_regular_file(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return "Is a directory";
    if (!S_ISREG(status.st_mode))
        return "Not a regular file";
    return nullptr;
}

const char *file_difference(const char *name, std::string_view text, LineEnds line_ends)
{
    // What the name is, before anything is read from it. Wine finds no name
    // for a FIFO, but opens it without waiting and then knows it for a pipe.
    struct stat status {};
    clear_error();
    const bool named = stat(name, &status) == 0;
    const int name_error = errno;
    if (named && not_a_regular_file(status) != nullptr)
        return not_a_regular_file(status);

    // Where the name could not be looked at, that is the reason; where it
    // could, the opening's own.
    clear_error();
    const int fd = open(name, read_only);
    if (fd < 0)
        return named ? failure_reason() : std::strerror(name_error);

    const char *why_not = nullptr;
    Buffer bytes;
    std::string_view seen;
    clear_error();
    if (fstat(fd, &status) != 0)
        why_not = failure_reason();
    else if ((why_not = not_a_regular_file(status)) == nullptr) {
        const std::size_t limit = read_limit(text, line_ends);
        clear_error();
        if (!read_start(fd, limit, bytes, seen))
            why_not = failure_reason();
        else
            why_not = judged(text, seen, line_ends);
    }
    (void)close(fd);
    return why_not;
}
