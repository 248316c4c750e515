// Holding a folder against other runs: a writing run alone, or any number
// of checks. folder_hold_posix.cpp and folder_hold_windows.cpp give the
// holding; folder_hold.cpp what a run says of it.
#pragma once

#include <cstdint>

enum class Hold { shared, exclusive };

// The longest that a run waits for another run to let go of its folder.
constexpr int folder_wait_seconds = 10;

// Whether a run holds its folder: held; held by another, still after
// folder_wait_seconds; not held, as it cannot be where the file system has
// no locks, with the reason for failure_reason(); held against runs on
// this computer only, as a folder on a network drive is on Windows; given
// up for a stop that came while the run waited; or not held, as something
// that no run can lock stands at the name of the hold file, which the runs
// of every user lock where some may not lock the folder itself.
enum class FolderHold {
    held,
    held_by_another,
    not_held,
    held_on_this_computer,
    stopped,
    hold_file_in_the_way
};

// The hold file's name, in a folder that needs one.
inline constexpr char hold_file_name[] = ".gradegen-lock";

// What the platform keeps open to hold a folder, for as long as the run
// works in it, and what stands at the hold file's name where the run
// cannot lock it ("a symbolic link").
struct HeldFolder {
    FolderHold hold = FolderHold::not_held;
    std::intptr_t kept[2] = {-1, -1};
    const char *in_the_way = nullptr;
};

// Holds the folder at `path`, waiting up to folder_wait_seconds while
// another run holds it, until let_go() lets it go or the run ends.
HeldFolder held_folder(Hold hold, const char *path);

// The process that holds a folder, where the system tells it.
struct FolderHolder {
    long long process = 0;
    char name[64] = "";
};

// Who holds the folder at `path` with a lock, where the system says (on
// Linux, /proc/locks); false where it does not.
bool folder_holder(const char *path, FolderHolder &holder);

// Lets go of a folder that held_folder() held.
void let_go(HeldFolder &folder);

// Says why the run does not hold the folder at `path`, `in_words` in
// messages ("this folder", "the folder that -C judge names"), where it does
// not, naming the process that holds it where the system tells; false where
// the run must not go on, as another holds the folder or may. A folder held
// on this computer only is named by a run that writes there (`taken`
// exclusive), as it may cross a writer elsewhere; a check, which writes
// nothing, keeps quiet of it.
bool may_go_on(const HeldFolder &held, Hold taken, const char *path, const char *in_words);
