// gradegen --check: whether a file holds exactly the bytes that gradegen
// writes there (one of the ten, or an answer that --check --answer
// compares), and where it does not, why. It reads no
// more of a file than could still be a copy of the text with other line ends
// and a byte-order mark, so that a huge file is found wrong at once. Like the
// rest of the program it keeps to fixed buffers and the C library, so that it
// starts as fast as the plain run.

#include "check.h"

#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

// Room for the longest read (see read_limit): the longest text, which
// text_capacity counts with each line end two bytes, and five bytes more.
using Buffer = char[text_capacity + 5];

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

// The longest reason of each kind: a place, what it expects, the longest
// damage, and what the lines before it end in; or a mark and line ends with
// both ways back.
constexpr std::size_t longest_place_reason =
    sizeof "line 1234567890, column 1234567890: expected the end of the file, found byte 0x00: "
           "the file is UTF-16 text without a byte-order mark; without it the file is right; the "
           "lines before it end in mixed LF and CR LF, not CR LF";
constexpr std::size_t longest_line_ends_reason =
    sizeof "has a UTF-8 byte-order mark (EF BB BF) and CR LF line ends, not LF (for a judge that "
           "wants CR LF: gradegen%c --line-ends=crlf writes it anew; for one that wants LF: "
           "gradegen%c --line-ends=lf writes it anew)";
constexpr std::size_t reason_room = sizeof VerdictWords::reason;
static_assert(longest_place_reason <= reason_room && longest_line_ends_reason <= reason_room);

// What stands at position p of a text, in words.
const char *described(std::string_view text, std::size_t p, FoundWords &words)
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
    if (c == '\t')
        return "a tab";
    if (c > ' ' && c < 0x7f)
        (void)std::snprintf(words, sizeof words, "'%c'", c);
    else
        (void)std::snprintf(words, sizeof words, "byte 0x%02x", c);
    return words;
}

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

// Whether a text's first four bytes are two UTF-16 letters of ASCII, as
// Windows tools write text without a byte-order mark: a NUL byte beside
// each letter, after it (little-endian) or before it (big-endian).
bool looks_like_utf16(std::string_view text)
{
    if (text.size() < 4)
        return false;
    const bool nul[] = {text[0] == '\0', text[1] == '\0', text[2] == '\0', text[3] == '\0'};
    return (nul[1] && nul[3] && !nul[0] && !nul[2]) || (nul[0] && nul[2] && !nul[1] && !nul[3]);
}

// Whether the two bytes after a UTF-16 byte-order mark are a letter of ASCII
// in UTF-16, little-endian (FF FE) or big-endian (FE FF): the mark then
// begins UTF-16 text, rather than stand before text of one byte a letter.
bool utf16_follows(std::string_view copy, bool little_endian)
{
    if (copy.size() < 4)
        return false;
    const char low = little_endian ? copy[2] : copy[3];
    const char high = little_endian ? copy[3] : copy[2];
    return low != '\0' && high == '\0';
}

// The byte-order mark that a copy begins with, or no words.
FoundDamage mark_at_start(std::string_view copy)
{
    if (begins_with(copy, utf8_mark))
        return {"a UTF-8 byte-order mark (EF BB BF)", utf8_mark.size()};
    if (begins_with(copy, "\xff\xfe"))
        return utf16_follows(copy, true)
                   ? FoundDamage{"a UTF-16 byte-order mark (FF FE): the file is UTF-16 text", 0}
                   : FoundDamage{"a UTF-16 byte-order mark (FF FE)", 2};
    if (begins_with(copy, "\xfe\xff"))
        return utf16_follows(copy, false)
                   ? FoundDamage{"a UTF-16 byte-order mark (FE FF): the file is UTF-16 text", 0}
                   : FoundDamage{"a UTF-16 byte-order mark (FE FF)", 2};
    return {nullptr, 0};
}

// What the copy holds where it first differs from the text, in the words of
// the damage that copies through editors and other tools suffer, and how
// many bytes that damage takes: where the copy would be right without them,
// the reason says so (0 bytes where taking it away would not make it
// right). `whole` tells whether the copy was read to its end.
FoundDamage damage_at(std::string_view text, std::string_view copy, bool whole, const Place &place,
                      FoundWords &words)
{
    const std::size_t p = place.in_copy;
    const bool wants_end = place.in_text == text.size();
    // An answer file has no line end, which editors add on saving.
    if (p < copy.size() && wants_end && text.find('\n') == std::string_view::npos) {
        const std::size_t line_end = line_end_at(copy, p);
        const bool lone_cr = copy[p] == '\r' && line_end == 0;
        if (line_end > 0 || lone_cr)
            return {lone_cr ? "a CR line end (an answer file ends with its last digit)"
                            : "a line end (an answer file ends with its last digit)",
                    lone_cr ? 1 : line_end};
    }
    return found_damage(copy, p, whole, wants_end || line_end_at(text, place.in_text) > 0, words);
}

// Where only the line ends differ, after a UTF-8 byte-order mark or none:
// what the copy has, and the ways back. Where its line ends are all of the
// other kind, a judge that wants them may check such data as they stand, but
// for a mark; otherwise the data are written anew. Each command holds "%s"
// where the run's folder options belong.
const char *line_ends_reason(char *reason, std::string_view seen, LineEnds line_ends, bool marked,
                             bool &all_of_other_kind)
{
    const char *const seen_ends = line_ends_in(seen);
    const char *const asked = line_ends_name(line_ends);
    const LineEnds other = other_line_ends(line_ends);
    const bool all_other = std::strcmp(seen_ends, line_ends_name(other)) == 0;
    all_of_other_kind = all_other && !marked;
    const std::size_t length = line_ends_not_asked(reason, reason_room, seen_ends, asked, marked);
    char write_asked[sizeof "gradegen%c --line-ends=crlf writes it anew"];
    (void)std::snprintf(write_asked, sizeof write_asked,
                        "gradegen%%c --line-ends=%s writes it anew",
                        line_ends_option_value(line_ends));
    if (!all_other) {
        (void)std::snprintf(reason + length, reason_room - length, " (%s)", write_asked);
        return reason;
    }
    // A mark stays in data that are checked as they stand: only data written
    // anew are right for either judge then.
    char first_way[sizeof "gradegen --check%c --line-ends=crlf checks it"];
    (void)std::snprintf(first_way, sizeof first_way,
                        marked ? "gradegen%%c --line-ends=%s writes it anew"
                               : "gradegen --check%%c --line-ends=%s checks it",
                        line_ends_option_value(other));
    add_judges_ways(reason, reason_room, length, {{seen_ends, first_way}, {asked, write_asked}});
    return reason;
}

// Whether a copy is the text but for its line ends, each of which is a CR
// alone, as old Mac tools end lines.
bool right_with_cr_line_ends(std::string_view text, std::string_view copy)
{
    std::size_t t = 0;
    std::size_t c = 0;
    bool ends_seen = false;
    while (t < text.size() && c < copy.size()) {
        const std::size_t text_end = line_end_at(text, t);
        const bool lone_cr = copy[c] == '\r' && line_end_at(copy, c) == 0;
        if (text_end > 0 && lone_cr) {
            t += text_end;
            ends_seen = true;
        } else if (text_end > 0 || lone_cr || text[t] != copy[c]) {
            return false;
        } else {
            ++t;
        }
        ++c;
    }
    return ends_seen && t == text.size() && c == copy.size();
}

// Where the whole copy is the text but for its line ends: why, or null.
const char *line_ends_only(char *reason, std::string_view text, std::string_view seen,
                           LineEnds line_ends, bool &all_of_other_kind)
{
    if (right_with_cr_line_ends(text, seen)) {
        (void)std::snprintf(reason, reason_room,
                            "has its lines ended by a CR alone, not by %s (gradegen%%c "
                            "--line-ends=%s writes it anew)",
                            line_ends_name(line_ends), line_ends_option_value(line_ends));
        return reason;
    }
    const bool marked = begins_with(seen, utf8_mark);
    const std::string_view rest =
        marked ? std::string_view(seen.data() + utf8_mark.size(), seen.size() - utf8_mark.size())
               : seen;
    const Place place = first_difference(text, rest);
    if (rest == text || place.in_text != text.size() || place.in_copy != rest.size())
        return nullptr;
    return line_ends_reason(reason, rest, line_ends, marked, all_of_other_kind);
}

// Whether the copy without `length` bytes at position p is the text.
bool right_without(std::string_view text, std::string_view copy, std::size_t p, std::size_t length)
{
    return length > 0 && copy.size() == text.size() + length &&
           std::string_view(copy.data(), p) == std::string_view(text.data(), p) &&
           std::string_view(copy.data() + p + length, copy.size() - p - length) ==
               std::string_view(text.data() + p, text.size() - p);
}

// Whether the copy is the text but for the whole line end after its last
// line (a CR LF, not its LF alone).
bool ends_but_for_its_last_line_end(std::string_view text, std::string_view copy)
{
    if (copy.size() >= text.size() || std::string_view(text.data(), copy.size()) != copy)
        return false;
    const std::string_view cut(text.data() + copy.size(), text.size() - copy.size());
    return cut == "\r\n" || (cut == "\n" && (copy.empty() || copy.back() != '\r'));
}

// Where the content differs: the place and what stands there in each, the
// copy's damage named, whether the copy would be right without it, and how
// the lines before it end where that is the other way. `whole` tells whether
// the file was read to its end.
const char *content_reason(char *reason, std::string_view text, std::string_view seen, bool whole,
                           const Place &place, LineEnds line_ends)
{
    FoundWords expected_words;
    FoundWords seen_words;
    const FoundDamage damage = damage_at(text, seen, whole, place, seen_words);
    std::size_t length = 0;
    const auto added = [&length](int written) {
        if (written > 0)
            length = std::min(reason_room - 1, length + static_cast<std::size_t>(written));
    };
    added(std::snprintf(reason, reason_room, "line %zu, column %zu: expected %s, found %s",
                        place.line, place.column, described(text, place.in_text, expected_words),
                        damage.words));
    if (right_without(text, seen, place.in_copy, damage.length))
        added(
            std::snprintf(reason + length, reason_room - length, "; without it the file is right"));
    else if (whole && ends_but_for_its_last_line_end(text, seen))
        added(std::snprintf(reason + length, reason_room - length, "%s; %s", last_line_unended,
                            notepad_leaves_it));
    const char *const expected_ends = line_ends_name(line_ends);
    const char *const ends_before = line_ends_in(std::string_view(seen.data(), place.in_copy));
    if (*ends_before != '\0' && std::strcmp(ends_before, expected_ends) != 0)
        added(std::snprintf(reason + length, reason_room - length,
                            "; the lines before it end in %s, not %s", ends_before, expected_ends));
    return reason;
}

// Why the first bytes of a file, `seen`, are not `text`; null when they are.
// A read that stopped at its limit is longer than any copy of the text, so
// it is never right, never empty, and differs in content within what it
// holds.
const char *judged(char *reason, std::string_view text, std::string_view seen, bool whole,
                   LineEnds line_ends, bool &all_of_other_kind)
{
    if (seen == text)
        return nullptr;
    if (seen.empty())
        return "is empty";
    if (const char *why =
            whole ? line_ends_only(reason, text, seen, line_ends, all_of_other_kind) : nullptr)
        return why;
    return content_reason(reason, text, seen, whole, first_difference(text, seen), line_ends);
}

} // namespace

std::size_t line_ends_not_asked(char *reason, std::size_t room, const char *seen, const char *asked,
                                bool marked)
{
    const int length =
        std::snprintf(reason, room, "has %s%s line ends, not %s",
                      marked ? "a UTF-8 byte-order mark (EF BB BF) and " : "", seen, asked);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void add_judges_ways(char *reason, std::size_t room, std::size_t length,
                     std::initializer_list<JudgesWay> ways)
{
    const char *before = " (for a judge that wants";
    for (const JudgesWay &way : ways) {
        if (length >= room)
            return;
        const int added = std::snprintf(reason + length, room - length, "%s %s: %s", before,
                                        way.kind, way.command);
        length += added > 0 ? static_cast<std::size_t>(added) : 0;
        before = "; for one that wants";
    }
    if (length < room)
        (void)std::snprintf(reason + length, room - length, ")");
}

bool begins_utf16_text(std::string_view copy)
{
    return (begins_with(copy, "\xff\xfe") && utf16_follows(copy, true)) ||
           (begins_with(copy, "\xfe\xff") && utf16_follows(copy, false));
}

FoundDamage found_damage(std::string_view copy, std::size_t p, bool whole, bool line_end_expected,
                         FoundWords &words)
{
    if (p == 0)
        if (const FoundDamage mark = mark_at_start(copy); mark.words != nullptr)
            return mark;
    if (p >= copy.size())
        return {"the end of the file", 0};
    const std::size_t line_end = line_end_at(copy, p);
    // Old Mac tools end each line in a CR alone.
    if (copy[p] == '\r' && line_end == 0 && line_end_expected)
        return {whole && copy.find('\n') == std::string_view::npos
                    ? "a CR alone: the file ends every line so"
                    : "a CR alone",
                1};
    if (line_end > 0)
        return {"a line end", line_end};
    if (copy[p] == '\x1a')
        return {"a Ctrl-Z end-of-file mark (0x1a)", 1};
    if (copy[p] == '\0' && looks_like_utf16(copy))
        return {"byte 0x00: the file is UTF-16 text without a byte-order mark", 0};
    return {described(copy, p, words), 1};
}

bool read_start(int fd, std::size_t limit, std::uint64_t size, char *bytes, std::string_view &seen)
{
    std::size_t got = 0;
    while (got < limit && (size == 0 || got < size)) {
        // Windows' read takes an unsigned count; the limit is small.
        const auto count = read(fd, bytes + got, static_cast<unsigned>(limit - got));
        if (count < 0 && errno == EINTR)
            continue;
        // A pipe that another program made non-blocking is read as it
        // would be otherwise.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waited_for_bytes(fd))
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

// How many bytes of a file are read to judge it against `text`. A copy
// whose line ends were all made two bytes, after a UTF-8 byte-order mark, is
// the longest that can still be right but for those, so the read takes that
// length and two bytes more: the first tells a longer file, and the second
// tells whether a CR standing right after the text begins a CR LF.
std::size_t read_limit(std::string_view text, LineEnds line_ends)
{
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    const std::size_t lf_length = line_ends == LineEnds::crlf ? text.size() - lines : text.size();
    return utf8_mark.size() + lf_length + lines + 2;
}

// The words of a read that just failed, out of line, so that a check
// needs its room only where a read fails.
[[gnu::noinline]] static const char *read_failure(VerdictWords &words)
{
    const FailureReason reason = failure_reason();
    (void)std::snprintf(words.reason, sizeof words.reason, "%s", reason.words);
    return words.reason;
}

Verdict file_difference(const char *name, std::string_view text, LineEnds line_ends,
                        VerdictWords &words)
{
    words.all_of_other_kind = false;
    // Only a regular file is read; the platform says why another is not,
    // in the words that writing uses. It is opened straight into the
    // caller's room, so that its word, which a reason may quote, needs no
    // room of its own.
    const OpenedFile &file = *new (&words.file) OpenedFile(opened_for_reading(name));
    if (file.fd < 0 && file.why_not == system_reason) {
        // The system's reason fits the room that it came from.
        (void)std::snprintf(words.reason, sizeof words.reason, "%.*s",
                            static_cast<int>(sizeof words.reason - 1), file.word);
        return {words.reason, file.nothing_there, nullptr, false, {}};
    }
    if (file.fd < 0)
        return {file.why_not,
                file.nothing_there,
                file.word[0] != '\0' ? file.word : nullptr,
                false,
                {}};

    Buffer bytes;
    std::string_view seen;
    const std::size_t limit = read_limit(text, line_ends);
    Verdict verdict;
    verdict.opened = true;
    verdict.identity = file.identity;
    clear_error();
    if (!read_start(file.fd, limit, file.size, static_cast<char *>(bytes), seen))
        verdict.reason = read_failure(words);
    else
        verdict.bytes_wrong =
            (verdict.reason = judged(words.reason, text, seen, seen.size() < limit, line_ends,
                                     words.all_of_other_kind)) != nullptr;
    (void)close(file.fd);
    return verdict;
}

bool ends_lines_as(const char *name, LineEnds line_ends)
{
    const OpenedFile file = opened_for_reading(name);
    if (file.fd < 0)
        return false;
    Buffer bytes;
    std::string_view seen;
    const bool read =
        read_start(file.fd, sizeof bytes, file.size, static_cast<char *>(bytes), seen);
    (void)close(file.fd);
    return read && std::strcmp(line_ends_in(seen), line_ends_name(line_ends)) == 0;
}

const char *mixed_line_ends_reason(VerdictWords &words, LineEnds line_ends)
{
    const LineEnds other = other_line_ends(line_ends);
    const int length = std::snprintf(words.reason, sizeof words.reason,
                                     "has %s line ends, where other input files have %s: no check "
                                     "takes both",
                                     line_ends_name(other), line_ends_name(line_ends));
    char write_asked[sizeof "gradegen%c --line-ends=crlf writes it anew"];
    char write_other[sizeof write_asked];
    (void)std::snprintf(write_asked, sizeof write_asked,
                        "gradegen%%c --line-ends=%s writes it anew",
                        line_ends_option_value(line_ends));
    (void)std::snprintf(write_other, sizeof write_other,
                        "gradegen%%c --line-ends=%s writes it anew", line_ends_option_value(other));
    add_judges_ways(
        words.reason, sizeof words.reason, length > 0 ? static_cast<std::size_t>(length) : 0,
        {{line_ends_name(line_ends), write_asked}, {line_ends_name(other), write_other}});
    return words.reason;
}
