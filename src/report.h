// The one way that gradegen speaks on standard error.
#pragma once

#include "vocabulary.h"

#include <initializer_list>

// Prints "gradegen: NAME: REASON", or "gradegen: REASON" where `name` is
// null, as one line in one write of at most message_capacity bytes, so that runs that share a pipe
// or a log keep their lines whole. Each "%s" in the reason stands for the next of `words`, and each
// "%q" for it as the platform's shell takes it, quoted where it must be; once the words run out,
// the last stands for the slots left. The name and the words may come from outside the program, so
// they are shown as a terminal cannot take them for its own commands: a control byte or a byte of
// no letter appears as \xHH, and a letter that reorders the text on a display as \u{HHHH}. Anything
// that the program listed on standard output comes first, so that a log of both streams keeps their
// order.
void report(const char *name, const char *reason, std::initializer_list<const char *> words = {});

// Lists a line on standard output, as report() makes its reason: each slot
// filled from `words`, each word shown as report() shows it, in one write
// of its own; false with errno set where it cannot be written.
bool listed(const char *line, std::initializer_list<const char *> words = {});
