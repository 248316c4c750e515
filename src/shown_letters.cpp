// Which letters a message shows as they stand, and the escapes of the
// others.
#include "shown_letters.h"

#include "platform.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The code point of the UTF-8 letter at the start of `text`, or a length of
// 0 where none begins there (an ill-formed, overlong or surrogate form, or
// a C1 control, which terminals obey as an ESC sequence).
Utf8Letter utf8_letter(const unsigned char *text, const unsigned char *end)
{
    const Utf8Letter letter = utf8_letter_at(text, end);
    if (letter.length == 0 || letter.code < 0xa0 ||
        (letter.code >= 0xd800 && letter.code <= 0xdfff))
        return {0, 0};
    return letter;
}

// Letters that a terminal shows as nothing, or that change what it shows
// around them, so that a name could pass for another: the code points that
// Unicode calls default-ignorable (Default_Ignorable_Code_Point in the
// Unicode Character Database's DerivedCoreProperties.txt: soft hyphens,
// joiners, the marks and embeddings that reorder text, variation
// selectors, tags, fillers); the line and paragraph separators, after
// which some viewers start a new line; and every space but U+0020 (the
// Zs letters: the no-break spaces, the spaces of a given width, the
// ideographic space). Ranges, first and last.
struct Range {
    unsigned long first;
    unsigned long last;
};
constexpr Range shown_escaped[] = {
    {0x00a0, 0x00a0}, {0x00ad, 0x00ad},   {0x034f, 0x034f},   {0x061c, 0x061c},   {0x115f, 0x1160},
    {0x1680, 0x1680}, {0x17b4, 0x17b5},   {0x180b, 0x180f},   {0x2000, 0x200f},   {0x2028, 0x202f},
    {0x205f, 0x206f}, {0x3000, 0x3000},   {0x3164, 0x3164},   {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},
    {0xffa0, 0xffa0}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
};

bool shows_nothing(unsigned long code)
{
    return std::any_of(
        std::begin(shown_escaped), std::end(shown_escaped),
        [code](const Range &range) { return code >= range.first && code <= range.last; });
}

ShownLetter as_itself(std::size_t length)
{
    return {length, true, {}};
}

ShownLetter escaped_byte(unsigned char byte)
{
    ShownLetter shown{1, false, {}};
    (void)std::snprintf(shown.escape, sizeof shown.escape, byte_escape, byte);
    return shown;
}

} // namespace

void escape_letter(unsigned long code, char (&escape)[escaped_letter_room])
{
    (void)std::snprintf(escape, sizeof escape, letter_escape, code);
}

ShownLetter shown_letter_at(const char *text, const char *end)
{
    const auto c = static_cast<unsigned char>(*text);
    if (c == '\\' && path_separator != '\\')
        return {1, false, "\\\\"};
    if (c < 0x80)
        return c >= 0x20 && c < 0x7f ? as_itself(1) : escaped_byte(c);
    if (message_encoding() != Encoding::utf8)
        return escaped_byte(c);
    const Utf8Letter letter = utf8_letter(reinterpret_cast<const unsigned char *>(text),
                                          reinterpret_cast<const unsigned char *>(end));
    if (letter.length == 0)
        return escaped_byte(c);
    if (!shows_nothing(letter.code))
        return as_itself(letter.length);
    ShownLetter shown{letter.length, false, {}};
    escape_letter(letter.code, shown.escape);
    return shown;
}

void show_bytes(const char *bytes, std::size_t length, char *shown, std::size_t room)
{
    std::size_t used = 0;
    for (const char *next = bytes, *end = bytes + length; next < end && room > 0;) {
        const ShownLetter letter = shown_letter_at(next, end);
        const char *const from = letter.as_itself ? next : letter.escape;
        const std::size_t size = letter.as_itself ? letter.length : std::strlen(letter.escape);
        if (used + size >= room)
            break;
        std::memcpy(shown + used, from, size);
        used += size;
        next += letter.length;
    }
    if (room > 0)
        shown[used] = '\0';
}
