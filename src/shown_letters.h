// How a message shows a word from outside the program (a name, a word of
// the command line, what a setter's program printed): so that it cannot
// drive a terminal nor pass for another word. A byte that is no letter, a
// letter that shows nothing, reorders the text or passes for a space, and on
// POSIX systems the backslash that begins each escape, are escaped; every
// other letter stands as it is.
#pragma once

#include <cstddef>

// The room for the escape of one letter.
constexpr std::size_t escaped_letter_room = 16;

struct ShownLetter {
    // The bytes that it takes: 1 for a byte that is no letter.
    std::size_t length;
    // Whether it is shown as it stands; if not, `escape` holds how it is.
    bool as_itself;
    char escape[escaped_letter_room];
};

// The letter at the start of `text`, which ends by `end`. In UTF-8 only
// whole letters are letters; in any other character set only ASCII is
// known. The character set is looked at only for a byte past ASCII.
ShownLetter shown_letter_at(const char *text, const char *end);

// The escape of the code point `code`, for a letter that must not reach
// the screen as it is, also one that a Windows code page lacks.
void escape_letter(unsigned long code, char (&escape)[escaped_letter_room]);

// `length` bytes as a message shows them, each letter as itself or
// escaped, into `shown`, which ends with a NUL; the part that fits.
void show_bytes(const char *bytes, std::size_t length, char *shown, std::size_t room);
