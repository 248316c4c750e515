// What differs between POSIX systems and Windows: the words of a failure,
// entering a folder, opening a data file for writing, and holding a folder
// against other runs. platform_posix.cpp and platform_windows.cpp each give
// all of it.
#pragma once

#include <cstddef>
#include <cstdint>

// Forgets the error codes of earlier calls: errno and, on Windows,
// _doserrno. Called right before each call whose failure is then explained.
void clear_error();

// Why the call that just failed failed, in the platform's words: on Windows
// in the user's language, in the code page that standard error shows.
const char *failure_reason();

// Whether messages are UTF-8, so that a word that is not valid UTF-8 must
// be escaped before it reaches a terminal.
extern const bool messages_are_utf8;

// The command-line word argv[word], from its byte `start` on, as messages
// show it: on Windows taken from the UTF-16 command line, so that letters
// outside the ANSI code page survive.
const char *word_for_message(char **argv, int word, std::size_t start);

// Enters the folder that argv[word] names from its byte `start` on; false
// with the reason for failure_reason() when it cannot.
bool entered_folder(char **argv, int word, std::size_t start);

// A file as the file system knows it, whatever name leads to it.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
};

// Opens the data file `name` for writing without emptying it: created if
// absent, and only when it is a regular file. Nothing it opens can make the
// run wait or become its terminal. Returns the descriptor with the file's
// identity, or -1 with the reason in `why_not`.
int opened_data_file(const char *name, FileIdentity &identity, const char *&why_not);

// Opens the file `name` for --check, as opened_data_file does but to read,
// and never creating it. Where no file is at the name, errno is ENOENT.
int opened_for_reading(const char *name, const char *&why_not);

// What --check adds when none of the ten files is in the folder: why a copy
// may have lost them all, and a copy that keeps them.
extern const char missing_files_hint[];

// Empties a data file that opened_data_file opened; false with the reason
// for failure_reason().
bool emptied(int fd);

// How a run holds its folder against other runs: a writing run alone, or
// any number of checks.
enum class Hold { shared, exclusive };

// The longest that a run waits for another run to let go of its folder.
constexpr int folder_wait_seconds = 10;

// Holds the working folder for the rest of the run, waiting up to
// folder_wait_seconds while another run holds it. False only when that run
// still holds it then; a folder whose file system has no locks is not held,
// and the run goes on.
bool held_folder(Hold hold);

// Lets a write past a file size limit fail as a write, rather than end the
// run.
void let_file_size_limit_fail_writes();
