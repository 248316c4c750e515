// The one way that gradegen speaks on standard error.
#pragma once

// Prints "gradegen: NAME: REASON", or "gradegen: REASON" where `name` is
// null. Each "%s" in the reason stands for `word`. The name and the word may
// come from the command line, so they are shown quoted as a terminal could
// not take them for its own commands: a control byte or a byte of no UTF-8
// letter appears as \xHH. Anything that the program listed on standard
// output comes first, so that a log of both streams keeps their order.
void report(const char *name, const char *reason, const char *word = nullptr);
