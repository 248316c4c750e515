// How every message of gradegen reaches standard error.
#include "report.h"

#include "platform.h"
#include "utf8.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The letter at the start of `text`, which ends by `end`: its length and
// code point, or a length of 0 where none begins there (an ill-formed,
// overlong or surrogate form, or a C1 control).
struct Letter {
    std::size_t length;
    unsigned long code;
};

Letter utf8_letter(const unsigned char *text, const unsigned char *end)
{
    const Utf8Letter letter = utf8_letter_at(text, end);
    // U+0080 to U+009F are the C1 controls, which terminals obey as ESC
    // sequences: they are no letter here.
    if (letter.length == 0 || letter.code < 0xa0 ||
        (letter.code >= 0xd800 && letter.code <= 0xdfff))
        return {0, 0};
    return {letter.length, letter.code};
}

// Letters that a terminal shows as nothing, or that change what it shows
// around them, so that a name could pass for another: the code points that
// Unicode calls default-ignorable (Default_Ignorable_Code_Point in the
// Unicode Character Database's DerivedCoreProperties.txt: soft hyphens,
// joiners, the marks and embeddings that reorder text, variation
// selectors, tags, fillers), and the line and paragraph separators, after
// which some viewers start a new line. Ranges, first and last.
struct Range {
    unsigned long first;
    unsigned long last;
};
constexpr Range shown_escaped[] = {
    {0x00ad, 0x00ad}, {0x034f, 0x034f},   {0x061c, 0x061c},   {0x115f, 0x1160},
    {0x17b4, 0x17b5}, {0x180b, 0x180f},   {0x200b, 0x200f},   {0x2028, 0x202e},
    {0x2060, 0x206f}, {0x3164, 0x3164},   {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},
    {0xffa0, 0xffa0}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
};

bool shows_nothing(unsigned long code)
{
    return std::any_of(
        std::begin(shown_escaped), std::end(shown_escaped),
        [code](const Range &range) { return code >= range.first && code <= range.last; });
}

// A message being made, written in one piece so that runs that share a
// pipe or a log keep their lines whole. A piece that does not fit is left
// out with all that follows, so that the message is cut at a letter's edge,
// and ends in the cut mark. One message is made at a time, in room of the
// program's own rather than the stack's, so that a message needs little
// stack.
struct Message {
    char bytes[message_capacity];
    std::size_t length = 0;
    bool cut = false;
};
Message message_room;
char quoting_room[message_capacity];

// The message room, emptied for a new message.
Message &new_message()
{
    message_room.length = 0;
    message_room.cut = false;
    return message_room;
}

// Room kept for the cut mark and the line end.
constexpr std::size_t kept_room = sizeof message_cut_mark - 1 + 1;

void add(Message &message, const char *text, std::size_t length)
{
    if (message.cut || length > sizeof message.bytes - kept_room - message.length) {
        message.cut = true;
        return;
    }
    std::memcpy(message.bytes + message.length, text, length);
    message.length += length;
}

void add(Message &message, const char *text)
{
    add(message, text, std::strlen(text));
}

// Ends the message with its line end, after the cut mark where it was cut.
void end_line(Message &message)
{
    if (message.cut) {
        std::memcpy(message.bytes + message.length, message_cut_mark, sizeof message_cut_mark - 1);
        message.length += sizeof message_cut_mark - 1;
    }
    message.bytes[message.length++] = '\n';
}

// The letter at the start of `text`, which ends by `end`, or a length of 0
// for a byte that is no letter. In UTF-8 only whole letters are; in any
// other character set, only ASCII is known. The character set is looked at
// only for a byte past ASCII.
Letter letter_at(const char *text, const char *end)
{
    const auto c = static_cast<unsigned char>(*text);
    if (c < 0x80)
        return c >= 0x20 && c < 0x7f ? Letter{1, c} : Letter{0, 0};
    if (message_encoding() == Encoding::utf8)
        return utf8_letter(reinterpret_cast<const unsigned char *>(text),
                           reinterpret_cast<const unsigned char *>(end));
    return {0, 0};
}

// Adds a word from outside the program so that it cannot drive a terminal
// nor pass for another: a byte that is no letter appears as \xHH, and a
// letter that shows nothing or reorders the text as \u{HHHH}.
void add_shown(Message &message, const char *word, std::size_t length)
{
    const char *const end = word + length;
    for (const char *next = word; next < end;) {
        const Letter letter = letter_at(next, end);
        char escaped[escaped_letter_room];
        if (letter.length == 0)
            (void)std::snprintf(escaped, sizeof escaped, "\\x%02x",
                                static_cast<unsigned char>(*next));
        else if (letter.length > 1 && shows_nothing(letter.code))
            (void)std::snprintf(escaped, sizeof escaped, escaped_letter, letter.code);
        else
            escaped[0] = '\0';
        if (escaped[0] != '\0')
            add(message, escaped);
        else
            add(message, next, letter.length);
        next += letter.length > 0 ? letter.length : 1;
    }
}

// Adds a word as the platform's shell takes it, then shown as any word from
// outside is.
void add_quoted(Message &message, const char *word)
{
    const std::size_t length = shell_quoted(word, quoting_room, sizeof quoting_room);
    if (length >= sizeof quoting_room) {
        message.cut = true;
        return;
    }
    add_shown(message, quoting_room, length);
}

// Adds `format`, each slot filled from `words` (see report()).
void add_filled(Message &message, const char *format, std::initializer_list<const char *> words)
{
    const char *const *word = words.begin();
    const char *rest = format;
    for (const char *slot = nullptr;
         word != words.end() && (slot = std::strchr(rest, '%')) != nullptr;) {
        add(message, rest, static_cast<std::size_t>(slot - rest));
        rest = slot + 1;
        if (*rest == 's' || *rest == 'q') {
            if (*rest == 'q')
                add_quoted(message, *word);
            else
                add_shown(message, *word, std::strlen(*word));
            ++rest;
            if (word + 1 != words.end())
                ++word;
        } else {
            add(message, "%");
        }
    }
    add(message, rest);
    end_line(message);
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): "NAME: REASON", as it prints them.
void report(const char *name, const char *reason, std::initializer_list<const char *> words)
{
    // What the program listed on standard output comes first.
    (void)std::fflush(stdout);
    Message &message = new_message();
    add(message, "gradegen: ");
    if (name != nullptr) {
        add_shown(message, name, std::strlen(name));
        add(message, ": ");
    }
    add_filled(message, reason, words);
    // A report that cannot be written has nowhere else to go; the exit
    // status says it.
    (void)wrote_text(STDERR_FILENO, message.bytes, message.length);
}

bool listed(const char *line, std::initializer_list<const char *> words)
{
    Message &message = new_message();
    add_filled(message, line, words);
    return wrote_text(STDOUT_FILENO, message.bytes, message.length);
}
