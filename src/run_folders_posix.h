// The folders of a setter's runs on POSIX systems: the folder of one batch
// of runs, held by a lock for as long as the batch goes on, so that a later
// batch can tell and remove one that a killed gradegen left; and the
// removal of a folder with all that a program left in it, at any depth.
#pragma once

#include <cstddef>

// A batch's folder: its path and an open descriptor of it, which holds its
// lock.
struct BatchFolder {
    char path[4096] = {};
    int fd = -1;
};

// Removes what killed batches of this user left in the folder that TMPDIR
// names (or /tmp): once a process, as they are left only rarely.
void remove_left_batches();

// Makes and holds a new batch folder in the folder that TMPDIR names (or
// /tmp); false, with errno set, where it cannot.
bool made_batch_folder(BatchFolder &folder);

// Removes the folder `name` in the folder `parent` (a descriptor) and all
// that it holds, whatever its depth: a folder that a program made
// unreadable is made readable first, and links are removed, never followed.
// False, with errno set, at the first entry that cannot be removed.
bool removed_tree(int parent, const char *name);
