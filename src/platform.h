// What differs between POSIX systems and Windows: the words of a failure,
// entering a folder, and opening, naming and writing files.
// platform_posix.cpp and platform_windows.cpp each give all of it; holding
// a folder (folder_hold.h) and taking over stops (stops.h) have units of
// their own on each.
#pragma once

#include "vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Forgets the error codes of earlier calls: errno and, on Windows,
// _doserrno. Called right before each call whose failure is then explained.
void clear_error();

// The words of a failure, which the caller owns: room for the longest that
// Windows gives, in UTF-8.
struct FailureReason {
    char words[2048];
};

// Why the call that just failed failed, in the platform's words: on Windows
// in the user's language.
FailureReason failure_reason();

// Takes the command line's words as UTF-8, the form in which the program
// holds every name: on Windows from the UTF-16 command line, so that every
// letter of a name survives, where the narrow words would hold the ANSI code
// page's look-alikes.
void utf8_command_line(int &argc, char **&argv);

// What the bytes of a message are, so that a word from outside is shown
// only as letters that the terminal will show: UTF-8 (on Windows, always;
// on POSIX systems, where it is the locale's character set), or another
// character set, of which only ASCII is known. Looked at when a message
// first needs it.
enum class Encoding { utf8, other };
Encoding message_encoding();

// Lets standard input be read byte for byte, as the files are: Windows'
// C runtime would otherwise make its CR LF line ends LF and end it at a
// Ctrl-Z.
void read_standard_input_as_bytes();

// Puts into `path`, of `room` bytes, the name of the file that standard
// input reads, where it is a regular file and the system names it (Linux,
// Windows) by a path from a root; false otherwise, as for a pipe.
bool standard_input_file(char *path, std::size_t room);

// Waits until the descriptor `fd`, which another program made non-blocking
// and which has no bytes yet, has some or is at its end, as a blocking read
// would; false where it cannot wait.
bool waited_for_bytes(int fd);

// Writes a line, made in message_encoding(), to standard output or error
// (`fd`) in one piece. On Windows a console gets it in UTF-16, so that every
// letter shows; a file or a pipe gets it in the ANSI code page, where a
// letter that the code page lacks is written escaped, as <U+HHHH>, never as
// a look-alike, and in UTF-8 where that is the code page.
bool wrote_text(int fd, const char *bytes, std::size_t length);

// Puts a word as the platform's shell takes it back as one argument, those
// bytes and no other, into `quoted`, which has `room` bytes, as snprintf
// does: the length of the whole, which is cut where it has no room. The
// result shows on a terminal as it stands. A word that no form of the shell
// gives back so is written as near as it can be, after `inexact_mark`,
// which a message takes for words that say so.
std::size_t shell_quoted(const char *word, char *quoted, std::size_t room);
constexpr char inexact_mark = '\x7f';

// The command in the platform's shell that writes a file of `count` lines,
// each ended as `line_ends` says, at `path`: put into `command`, of `room`
// bytes, as snprintf does; the length of the whole.
std::size_t file_writing_command(const char *const lines[], std::size_t count, LineEnds line_ends,
                                 const char *path, char *command, std::size_t room);

// Whether a word holds a double quote that the platform's parsing of the
// command line kept: on Windows, where "C:\some path\" ends the word not at
// its quote, which the backslash before it escapes, but at the next space.
bool word_kept_a_quote(const char *word);

// Enters the folder `name`; false with the reason for failure_reason() when
// it cannot.
bool entered_folder(const char *name);

// A file as the file system knows it, whatever name leads to it.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
};

// A file that the program opened, or why it could not be.
struct OpenedFile {
    // The descriptor, or -1.
    int fd = -1;
    // Why it was not opened, in the platform's words, each "%s" standing for
    // `word`; null where it was. The system's own reason lies whole in
    // `word`, where this is system_reason.
    const char *why_not = nullptr;
    // Whether nothing at all stands at the name.
    bool nothing_there = false;
    FileIdentity identity;
    // How many bytes the file held when it was opened, by the system's
    // word: none for one just made, which then needs no emptying.
    std::uint64_t size = 0;
    // Whether a name other than the one opened may lead to the file: it has
    // more than one link, or was reached through a symbolic link.
    bool may_have_other_names = false;
    // A word from outside that each "%s" of `why_not` stands for (where a
    // link leads), or empty. Only its first byte is set at first: clearing
    // it all would cost more than opening the file.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    char word[4096];

    OpenedFile() { word[0] = '\0'; }
};

// The why_not of a file that the system kept from being opened: its word
// is the system's reason, whole.
inline constexpr char system_reason[] = "%s";

// Notes the failure of the call that just failed as why `file` was not
// opened.
void noted_failure(OpenedFile &file);

// Opens the data file `name` for writing without emptying it: created if
// absent, and only when it is a regular file. Nothing it opens can make the
// run wait or become its terminal, and nothing is created through a link.
OpenedFile opened_data_file(const char *name);

// Opens the file `name` for --check, as opened_data_file does but to read,
// and never creating it. Where the caller has found a regular file at the
// name already (`found_regular`, as a batch looks at each of its inputs
// before it answers any), the name is not looked at again before it is
// opened; what is opened is judged all the same.
OpenedFile opened_for_reading(const char *name, bool found_regular = false);

// Whether the name leads to the file of that identity now.
bool leads_to(const char *name, const FileIdentity &identity);

// Puts into `path`, of `room` bytes, the name that `name` leads to past
// the symbolic links that its last part is, whether or not anything stands
// there: `name` itself where it is no link. False where that cannot be
// had.
bool final_path(const char *name, char *path, std::size_t room);

// Whether two names that differ only in the case of their letters name one
// file, as on Windows.
extern const bool names_ignore_case;

// Whether a regular file stands at `name`.
bool regular_file_at(const char *name);

// Whether anything stands at `name`, a link to nothing included.
bool anything_at(const char *name);

// Puts into `found`, of `room` bytes, the name of a folder in the working
// folder that holds a regular file at each of `names`; false where none
// does.
bool folder_holding(const char *const names[], std::size_t count, char *found, std::size_t room);

// Whether a path names its folder from a root rather than from the current
// folder, and the character that separates a path's folders.
bool is_absolute_path(const char *path);
extern const char path_separator;

// How a message writes a byte that is no letter, and a letter that must not
// reach the screen as it is, from its code point: forms that no name holds
// as they stand, where a message names a file. On POSIX systems a name's
// backslash is escaped, too; on Windows none of "<>" is in a name.
extern const char byte_escape[];
extern const char letter_escape[];

// What a command that a message gives mends in a file: its line ends,
// made LF or CR LF in place of the other kind, which all of its lines end
// in; the UTF-8 byte-order mark that it begins with, taken away; its UTF-16
// text after a byte-order mark, made UTF-8.
enum class Mending { lf_line_ends, crlf_line_ends, without_mark, as_utf8 };

// The command that mends a file so: a format of four words, the file's
// path, the path of a free name beside it, that path again and the file's,
// each quoted by mending_quoted(). The command writes the file mended
// beside, which then takes its place, so that a command cut short leaves
// the file as it was.
const char *mending_format(Mending mending);

// Puts `path` as the mending command takes it into `quoted`, which has
// `room` bytes, as snprintf does: the length of the whole.
std::size_t mending_quoted(const char *path, char *quoted, std::size_t room);

// Puts the command that moves the files `names` from the folder `from`
// into the folder `to`, and nothing else there, into `command`, which has
// `room` bytes, as snprintf does: the length of the whole. Its words are
// quoted as shell_quoted() quotes them.
std::size_t moving_command(const char *from, const char *to, const char *const names[],
                           std::size_t count, char *command, std::size_t room);

// Puts in place of each FILE word that holds * or ? the names of the files
// that it matches, in its own folder and in the order of their names, where
// the shell leaves that to the program, as cmd and PowerShell do; a pattern
// that matches nothing is reported and left out. The count of those. The
// words are kept to the end of the run.
int expanded_file_patterns(int &argc, char **&argv);

// Whether the platform's shell expands a word such as *.in into names,
// leaving out those that begin with a full stop.
extern const bool shell_globs_names;

// The command that renames a file, the first word, to the second: each
// "%q" stands for a path.
extern const char rename_command[];

// What --check says where none of the ten files is in the folder, after
// "none of the ten files is in FOLDER; ": what leaves the names that begin
// with a full stop out, and the command that copies the folder of the data
// whole into the run's folder, which "%q" stands for.
extern const char whole_folder_copy[];

// Empties a data file that opened_data_file opened; false with the reason
// for failure_reason().
bool emptied(int fd);

// The identity of the file that the name leads to, whatever it is, and
// whether it is a regular file; false where it has none to be had.
bool file_identity(const char *name, FileIdentity &identity, bool &regular);

// Lets a write past a file size limit fail as a write, rather than end the
// run, and tells the limit: the most bytes that a file written may hold.
std::uint64_t file_size_limit();

// The width of the terminal that standard output is, in columns, or 0
// where it is none.
std::size_t terminal_columns();
