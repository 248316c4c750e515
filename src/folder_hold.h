// What a run says of holding its folders against other runs.
#pragma once

#include "platform.h"

// Says why the run does not hold the folder at `path`, `in_words` in
// messages ("this folder", "the folder that -C judge names"), where it does
// not, naming the process that holds it where the system tells; false where
// the run must not go on, as another holds the folder.
bool may_go_on(FolderHold hold, const char *path, const char *in_words);
