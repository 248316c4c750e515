// gradegen --check: whether a file of the working folder holds the text that
// gradegen writes there, and where it does not, why. Reads no more of a file
// than that text and one byte, so that a huge file is found wrong at once.
// Like the rest of the program it keeps to fixed buffers and the C library,
// so that it starts as fast as the plain run.

#include "gradegen.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// gradegen.exe writes in text mode, where each newline becomes CR LF, and
// reads in binary mode, so as to see every byte.
const std::string_view platform_line_end = "\r\n";
const int read_only = O_RDONLY | O_BINARY;
#else
const std::string_view platform_line_end = "\n";
// Should a FIFO take the name's place after it was looked at, it must not
// make the check wait for a writer.
const int read_only = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
#endif

// Room for a text with each line end made two bytes, and one byte more.
using Buffer = char[2 * text_capacity + 1];

// The text as gradegen writes it here, in `bytes`.
std::string_view as_written_here(std::string_view text, Buffer &bytes)
{
    std::size_t size = 0;
    for (const char c : text) {
        const std::string_view written = c == '\n' ? platform_line_end : std::string_view(&c, 1);
        written.copy(bytes + size, written.size());
        size += written.size();
    }
    return {bytes, size};
}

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

// The text with each CR LF turned into LF, in `plain`.
std::string_view with_lf_line_ends(std::string_view text, Buffer &plain)
{
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            plain[size++] = text[i];
    return {plain, size};
}

// "LF", "CR LF", "mixed LF and CR LF", or nothing for a text without lines.
std::string_view line_ends_of(std::string_view text)
{
    bool lf = false;
    bool cr_lf = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            (i > 0 && text[i - 1] == '\r' ? cr_lf : lf) = true;
    if (lf && cr_lf)
        return "mixed LF and CR LF";
    return cr_lf ? "CR LF" : lf ? "LF" : "";
}

// What stands at position p of a text, in words, in `words`.
const char *described(std::string_view text, std::size_t p, char (&words)[sizeof "byte 0xff"])
{
    if (p >= text.size())
        return "the end of the file";
    const auto c = static_cast<unsigned char>(text[p]);
    if (c == '\n' || (c == '\r' && p + 1 < text.size() && text[p + 1] == '\n'))
        return "a line end";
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

char reason[sizeof "line 1234567890, column 1234567890: expected the end of the file, "
                   "found the end of the file"];

// Where `seen` first differs from `expected`, by line and column, and what
// stands there in each.
const char *first_difference(std::string_view expected, std::string_view seen)
{
    std::size_t p = 0;
    while (p < expected.size() && p < seen.size() && expected[p] == seen[p])
        ++p;
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < p; ++i)
        if (expected[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    char expected_words[sizeof "byte 0xff"];
    char seen_words[sizeof "byte 0xff"];
    (void)std::snprintf(reason, sizeof reason, "line %zu, column %zu: expected %s, found %s", line,
                        p - line_start + 1, described(expected, p, expected_words),
                        described(seen, p, seen_words));
    return reason;
}

// Why the first bytes of a file, `seen`, are not `expected`; null when they
// are. `cut` tells that the file goes on past them.
const char *difference(std::string_view expected, std::string_view seen, bool cut)
{
    if (!cut && seen == expected)
        return nullptr;
    if (!cut && seen.empty())
        return "is empty";
    // The commonest damage: a copy whose lines end the other platform's way.
    // A CR at the end of what was read may begin a CR LF.
    const std::string_view whole_lines =
        cut && seen.back() == '\r' ? seen.substr(0, seen.size() - 1) : seen;
    const std::string_view seen_ends = line_ends_of(whole_lines);
    const std::string_view expected_ends = line_ends_of(expected);
    if (seen_ends.empty() || seen_ends == expected_ends)
        return first_difference(expected, seen);
    Buffer seen_buffer;
    Buffer expected_buffer;
    const std::string_view plain_seen = with_lf_line_ends(whole_lines, seen_buffer);
    const std::string_view plain_expected = with_lf_line_ends(expected, expected_buffer);
    if (plain_seen == plain_expected ||
        (cut && plain_expected.substr(0, plain_seen.size()) == plain_seen)) {
        (void)std::snprintf(reason, sizeof reason, "has %.*s line ends, not %.*s",
                            static_cast<int>(seen_ends.size()), seen_ends.data(),
                            static_cast<int>(expected_ends.size()), expected_ends.data());
        return reason;
    }
    return first_difference(plain_expected, plain_seen);
}

// What a name is: null when it is a regular file, and otherwise why not.
const char *not_a_file(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return "Is a directory";
    if (!S_ISREG(status.st_mode))
        return "Not a regular file";
    return nullptr;
}

} // namespace

const char *file_difference(const char *name, std::string_view text)
{
    // What the name is, before anything is read from it. Wine finds no name
    // for a FIFO, but opens it without waiting and then knows it for a pipe.
    struct stat status {};
    const bool named = stat(name, &status) == 0;
    const int name_error = errno;
    if (named && not_a_file(status) != nullptr)
        return not_a_file(status);
    const int fd = open(name, read_only);
    if (fd < 0)
        return named ? open_failure_reason() : std::strerror(name_error);

    Buffer expected_buffer;
    Buffer seen_buffer;
    const std::string_view expected = as_written_here(text, expected_buffer);
    std::string_view seen;
    const bool looked = fstat(fd, &status) == 0;
    const char *why_not = looked ? not_a_file(status) : nullptr;
    if (!looked || (why_not == nullptr && !read_start(fd, expected.size() + 1, seen_buffer, seen)))
        why_not = std::strerror(errno);
    (void)close(fd);
    return why_not != nullptr ? why_not : difference(expected, seen, seen.size() > expected.size());
}
