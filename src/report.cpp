// How every message of gradegen reaches standard error.
#include "report.h"

#include "platform.h"

#include <cstdio>
#include <cstring>

namespace {

// The UTF-8 letter at the start of `text`: its length and code point, or a
// length of 0 where none begins there (an ill-formed, overlong or surrogate
// sequence, or a C1 control).
struct Letter {
    std::size_t length;
    unsigned long code;
};

Letter utf8_letter(const unsigned char *text)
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
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xc0U) != 0x80)
            return {0, 0};
        code = (code << 6U) | (text[i] & 0x3fU);
    }
    // U+0080 to U+009F are the C1 controls, which terminals obey as ESC
    // sequences: they are no letter here.
    const unsigned long least[] = {0, 0, 0xa0, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return {0, 0};
    return {length, code};
}

// Letters that reorder the text around them on a display: a name could
// show itself as another.
bool reorders_text(unsigned long code)
{
    return code == 0x061c || code == 0x200e || code == 0x200f ||
           (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

// The message being made, written in one piece so that runs that share a
// pipe or a log keep their lines whole. A message longer than the buffer is
// written in pieces.
char line[8192];
std::size_t line_length = 0;

void write_line()
{
    // A report that cannot be written has nowhere else to go; the exit
    // status says it.
    (void)wrote_message(line, line_length);
    line_length = 0;
}

void add(const char *text, std::size_t length)
{
    while (length > 0) {
        if (line_length == sizeof line)
            write_line();
        const std::size_t room = sizeof line - line_length;
        const std::size_t taken = length < room ? length : room;
        std::memcpy(line + line_length, text, taken);
        line_length += taken;
        text += taken;
        length -= taken;
    }
}

void add(const char *text)
{
    add(text, std::strlen(text));
}

// Adds a word from outside the program so that it cannot drive a terminal:
// a byte that is no letter appears as \xHH, and a letter that reorders the
// text as \u{HHHH}.
// The letter at the start of `text`, or a length of 0 for a byte that is no
// letter. In a code page every byte is a letter of it; in UTF-8 only whole
// letters are; in any other character set, only ASCII is known. The
// character set is looked at only for a byte past ASCII.
Letter letter_at(const char *text)
{
    const auto c = static_cast<unsigned char>(*text);
    if (c < 0x80)
        return c >= 0x20 && c < 0x7f ? Letter{1, c} : Letter{0, 0};
    switch (message_encoding()) {
    case Encoding::code_page:
        return {1, c};
    case Encoding::utf8:
        return utf8_letter(reinterpret_cast<const unsigned char *>(text));
    case Encoding::other:
        break;
    }
    return {0, 0};
}

void add_quoted(const char *word)
{
    for (const char *next = word; *next != '\0';) {
        const Letter letter = letter_at(next);
        char escaped[sizeof "\\u{10ffff}"];
        if (letter.length == 0)
            (void)std::snprintf(escaped, sizeof escaped, "\\x%02x",
                                static_cast<unsigned char>(*next));
        else if (letter.length > 1 && reorders_text(letter.code))
            (void)std::snprintf(escaped, sizeof escaped, "\\u{%04lx}", letter.code);
        else
            escaped[0] = '\0';
        if (escaped[0] != '\0')
            add(escaped);
        else
            add(next, letter.length);
        next += letter.length > 0 ? letter.length : 1;
    }
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): "NAME: REASON", as it prints them.
void report(const char *name, const char *reason, std::initializer_list<const char *> words)
{
    // What the program listed on standard output comes first.
    (void)std::fflush(stdout);
    add("gradegen: ");
    if (name != nullptr) {
        add_quoted(name);
        add(": ");
    }
    const char *const *word = words.begin();
    const char *rest = reason;
    for (const char *slot = nullptr;
         word != words.end() && (slot = std::strchr(rest, '%')) != nullptr;) {
        add(rest, static_cast<std::size_t>(slot - rest));
        rest = slot + 1;
        if (*rest == 's' || *rest == 'q') {
            add_quoted(*rest == 'q' ? shell_quoted(*word) : *word);
            ++rest;
            if (word + 1 != words.end())
                ++word;
        } else {
            add("%");
        }
    }
    add(rest);
    add("\n");
    write_line();
}

void list_ok(const char *name)
{
    add_quoted(name);
    add(": OK\n");
    (void)std::fwrite(line, 1, line_length, stdout);
    line_length = 0;
}
