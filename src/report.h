// The one way that gradegen speaks on standard error.
#pragma once

#include "vocabulary.h"

#include <initializer_list>

// Prints "gradegen: NAME: REASON", or "gradegen: REASON" where `name` is
// null, as one line in one write of at most message_capacity bytes, so that
// runs that share a pipe or a log keep their lines whole. Each "%s" in the
// reason stands for the next of `words`; each "%q" for it as the platform's
// shell takes it back, quoted where it must be; each "%c" for words of a
// command that the program made with shell_quoted(), as they stand. Once the
// words run out, the last stands for the slots left. The name and the words
// may come from outside the program, so they are shown as shown_letters.h
// tells, and a terminal cannot take them for its own commands nor one name
// for another. Where a command holds a word that the shell would not read
// back as it is, the message says so. Anything that the program listed on
// standard output comes first, so that a log of both streams keeps their
// order.
void report(const char *name, const char *reason, std::initializer_list<const char *> words = {});

// Lists a line on standard output, as report() makes its reason: each slot
// filled from `words`, each word shown as report() shows it, in one write
// of its own; false with errno set where it cannot be written.
bool listed(const char *line, std::initializer_list<const char *> words = {});
