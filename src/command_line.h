// What gradegen's command line asks for.
#pragma once

#include "gradegen.h"

#include <cstddef>
#include <vector>

// A folder named with -C or --directory: the word that holds it, and where
// in the word its name begins.
struct Folder {
    int word = 0;
    std::size_t start = 0;
};

// What a command line asks for: the data, written or checked with the
// settings in the folders named, each entered from the one before; or the
// usage or version text in their place; or nothing, as it was refused.
struct Request {
    enum class Action { data, usage, version, refused };
    Action action = Action::data;
    Settings settings;
    std::vector<Folder> folders;
};

// Reads the command line whole. A word that it refuses is reported on
// standard error, and no other word is looked at.
Request requested(int argc, char **argv);

extern const char usage[];
extern const char version[];
