// How every message of gradegen reaches standard error.
#include "report.h"

#include "platform.h"
#include "shown_letters.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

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
    // Whether a command in it holds a word that the shell would not read
    // back as it is.
    bool inexact = false;
};
Message message_room;
char quoting_room[message_capacity];

// The message room, emptied for a new message.
Message &new_message()
{
    message_room.length = 0;
    message_room.cut = false;
    message_room.inexact = false;
    return message_room;
}

// What a message says where a command in it does not give a word back as
// it is.
constexpr char inexact_words[] =
    " (the shell cannot be given a name in that command as it stands: type it there yourself)";

// Room kept for the cut mark, those words and the line end.
constexpr std::size_t kept_room = sizeof message_cut_mark - 1 + sizeof inexact_words - 1 + 1;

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
    if (message.inexact) {
        std::memcpy(message.bytes + message.length, inexact_words, sizeof inexact_words - 1);
        message.length += sizeof inexact_words - 1;
    }
    if (message.cut) {
        std::memcpy(message.bytes + message.length, message_cut_mark, sizeof message_cut_mark - 1);
        message.length += sizeof message_cut_mark - 1;
    }
    message.bytes[message.length++] = '\n';
}

// Adds a word from outside the program so that it cannot drive a terminal
// nor pass for another: a byte that is no letter appears as \xHH, and a
// letter that shows nothing or reorders the text as \u{HHHH}.
void add_shown(Message &message, const char *word, std::size_t length)
{
    const char *const end = word + length;
    for (const char *next = word; next < end;) {
        const ShownLetter letter = shown_letter_at(next, end);
        if (letter.as_itself)
            add(message, next, letter.length);
        else
            add(message, letter.escape);
        next += letter.length;
    }
}

// Adds words of a command, made by the program and shell_quoted(), which
// show as they stand, backslashes and all; should a letter not, it is
// escaped all the same. An inexact mark is noted, and left out.
void add_command(Message &message, const char *words)
{
    const char *const end = words + std::strlen(words);
    for (const char *next = words; next < end;) {
        const ShownLetter letter = shown_letter_at(next, end);
        if (*next == inexact_mark)
            message.inexact = true;
        else if (letter.as_itself || *next == '\\')
            add(message, next, letter.length);
        else
            add(message, letter.escape);
        next += letter.length;
    }
}

// Adds a word as the platform's shell takes it back.
void add_quoted(Message &message, const char *word)
{
    const std::size_t length = shell_quoted(word, quoting_room, sizeof quoting_room);
    if (length >= sizeof quoting_room) {
        message.cut = true;
        return;
    }
    add_command(message, quoting_room);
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
        if (*rest == 's' || *rest == 'q' || *rest == 'c') {
            if (*rest == 'q')
                add_quoted(message, *word);
            else if (*rest == 'c')
                add_command(message, *word);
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
