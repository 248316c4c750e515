// UTF-8 to UTF-16 and back, a surrogate without its pair included.
#include "utf16.h"

#include "utf8.h"

#include <cstdint>

namespace {

// Leads run from 0xd800 to 0xdbff and trails from 0xdc00 to 0xdfff: 0x400 of each, so each half of
// a pair carries ten bits.
constexpr unsigned long first_surrogate = 0xd800;
constexpr unsigned long first_trail = 0xdc00;
constexpr unsigned long last_surrogate = 0xdfff;
constexpr unsigned long first_beyond_16_bits = 0x10000;

} // namespace

std::size_t utf16_of(const char *text, std::size_t length, wchar_t *units, std::size_t room)
{
    const auto *next = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *const end = next + length;
    std::size_t count = 0;
    const auto put = [&](unsigned long unit) {
        if (count < room)
            units[count] = static_cast<wchar_t>(unit);
        // Counted even where nothing is stored, so a call with a room of 0 measures the text
        // without touching `units`.
        ++count;
    };
    while (next < end) {
        const Utf8Letter letter = utf8_letter_at(next, end);
        // A length of 0 would also leave `next` where it is, and the loop would not end. Units
        // already put stay, with no 0 after them.
        if (letter.length == 0)
            return SIZE_MAX;
        if (letter.code >= first_beyond_16_bits) {
            // U+1F600 leaves 0xf600: its upper ten bits, 0x3d, give 0xd83d and its lower ten,
            // 0x200, give 0xde00.
            const unsigned long above = letter.code - first_beyond_16_bits;
            put(first_surrogate + (above >> 10U));
            put(first_trail + (above & 0x3ffU));
        } else {
            put(letter.code);
        }
        next += letter.length;
    }
    if (count < room)
        units[count] = L'\0';
    return count;
}

std::size_t utf8_of(const wchar_t *units, std::size_t count, char *bytes, std::size_t room)
{
    std::size_t length = 0;
    const auto put = [&](unsigned long byte) {
        if (length < room)
            bytes[length] = static_cast<char>(byte);
        ++length;
    };
    for (std::size_t i = 0; i < count; ++i) {
        // Keeps the low 16 bits, as a wchar_t may be wider than a unit, or signed.
        unsigned long code = static_cast<unsigned long>(units[i]) & 0xffffU;
        const bool lead = code >= first_surrogate && code < first_trail;
        // A lead that is the last unit has no trail to read, and is kept alone.
        if (lead && i + 1 < count) {
            const unsigned long trail = static_cast<unsigned long>(units[i + 1]) & 0xffffU;
            if (trail >= first_trail && trail <= last_surrogate) {
                code = first_beyond_16_bits + ((code - first_surrogate) << 10U) +
                       (trail - first_trail);
                // The trail is used up here; otherwise the next round would write it again as a
                // lone surrogate.
                ++i;
            }
        }
        if (code < 0x80) {
            put(code);
        } else if (code < 0x800) {
            put(0xc0U | (code >> 6U));
            put(0x80U | (code & 0x3fU));
        } else if (code < first_beyond_16_bits) {
            // A lone surrogate comes this way too: 0xd800 becomes ed a0 80, which utf16_of turns
            // back into 0xd800.
            put(0xe0U | (code >> 12U));
            put(0x80U | ((code >> 6U) & 0x3fU));
            put(0x80U | (code & 0x3fU));
        } else {
            put(0xf0U | (code >> 18U));
            put(0x80U | ((code >> 12U) & 0x3fU));
            put(0x80U | ((code >> 6U) & 0x3fU));
            put(0x80U | (code & 0x3fU));
        }
    }
    // A result equal to `room` means that all the bytes fit but the 0 did not.
    if (length < room)
        bytes[length] = '\0';
    return length;
}
