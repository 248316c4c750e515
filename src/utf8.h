// The one reading of UTF-8 that gradegen has, for the letters of a message
// and for the names that gradegen.exe gives to Windows.
#pragma once

#include <cstddef>

// A code point of UTF-8 and the length of its form, or a length of 0 where
// none begins at the byte.
struct Utf8Letter {
    unsigned long code;
    std::size_t length;
};

// The code point whose form begins at `text` and ends by `end`: one in the
// shortest form, up to U+10FFFF. A surrogate's form is taken too (it stands
// for itself in a Windows name that holds it alone); a message refuses it.
inline Utf8Letter utf8_letter_at(const unsigned char *text, const unsigned char *end)
{
    const unsigned char lead = *text;
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    unsigned long code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fU;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return {0, 0};
    }
    if (static_cast<std::size_t>(end - text) < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xc0U) != 0x80)
            return {0, 0};
        code = (code << 6U) | (text[i] & 0x3fU);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10ffff)
        return {0, 0};
    return {code, length};
}
