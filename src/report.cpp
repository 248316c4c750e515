// How every message of gradegen reaches standard error.
#include "report.h"

#include "platform.h"

#include <cstdio>
#include <cstring>

// The length of the UTF-8 letter at the start of `text`, or 0 where none
// begins there: an ill-formed, overlong or surrogate sequence, or one of
// the C1 controls U+0080 to U+009F, which terminals obey as ESC sequences.
static std::size_t utf8_letter(const unsigned char *text)
{
    const unsigned char lead = text[0];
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
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xc0U) != 0x80)
            return 0;
        code = (code << 6U) | (text[i] & 0x3fU);
    }
    const unsigned long least[] = {0, 0, 0xa0, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return 0;
    return length;
}

// Writes a word from outside the program so that it cannot drive a terminal.
static void put_quoted(const char *word)
{
    const auto *text = reinterpret_cast<const unsigned char *>(word);
    while (*text != '\0') {
        const unsigned char c = *text;
        std::size_t length = 1;
        bool shown = c >= 0x20 && c < 0x7f;
        if (c >= 0x80) {
            // In a code page every byte is a letter of it.
            length = messages_are_utf8 ? utf8_letter(text) : 1;
            shown = length > 0;
            length = shown ? length : 1;
        }
        if (shown)
            (void)std::fwrite(text, 1, length, stderr);
        else
            (void)std::fprintf(stderr, "\\x%02x", c);
        text += length;
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): "NAME: REASON", as it prints them.
void report(const char *name, const char *reason, const char *word)
{
    // A report that cannot be written has nowhere else to go; the exit
    // status says it.
    (void)std::fflush(stdout);
    (void)std::fputs("gradegen: ", stderr);
    if (name != nullptr) {
        put_quoted(name);
        (void)std::fputs(": ", stderr);
    }
    // Each "%s" of the reason stands for the word.
    const char *rest = reason;
    for (const char *slot = nullptr; word != nullptr && (slot = std::strstr(rest, "%s")) != nullptr;
         rest = slot + 2) {
        (void)std::fwrite(rest, 1, static_cast<std::size_t>(slot - rest), stderr);
        put_quoted(word);
    }
    (void)std::fputs(rest, stderr);
    (void)std::fputc('\n', stderr);
}
