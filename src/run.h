// What a run of gradegen is, whichever mode it is in: its settings and
// folder, its exit status, its reports and listings, the folders that it
// holds, and the files that it knows. Writing the ten files, checking them
// and answering inputs are each a sequence of steps over one run.
#pragma once

#include "folder_hold.h"
#include "platform.h"
#include "vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// A file that the run knows by its identity, so that no file is written
// under two names and no input of a batch is written as an answer: the
// name that leads to it, and whether the file is the answer of the input
// `name` (NAME.in's NAME.out) rather than `name` itself.
struct KnownFile {
    FileIdentity identity;
    const char *name = nullptr;
    bool is_answer = false;
};

// The files that a run knows: an open-addressing table, grown as it fills,
// for batches of any size. Its first slots are its own, so that the ten
// files and a small batch need no allocation.
struct KnownFiles {
    static constexpr std::size_t first_capacity = 32;
    KnownFile first[first_capacity];
    KnownFile *slots = first;
    std::size_t capacity = first_capacity;
    std::size_t count = 0;

    KnownFiles() = default;
    KnownFiles(const KnownFiles &) = delete;
    KnownFiles &operator=(const KnownFiles &) = delete;
    ~KnownFiles();
};

// A name of an input of a batch, whether or not a file stands there: the
// identity of the folder that holds it, and the input's name as given, or
// else the name that the input, a symbolic link, leads to; either ends in
// its name in that folder. No answer is written through a link to such a
// name, whatever stands there when the answer is written.
struct InputName {
    FileIdentity folder;
    const char *name = nullptr;
    // Whether `name` is the run's own copy, which it frees.
    bool owned = false;
};

// The names of a batch's inputs: an open-addressing table, grown as it
// fills, found by a name's folder and its name there.
struct InputNames {
    InputName *slots = nullptr;
    std::size_t capacity = 0;
    std::size_t count = 0;

    InputNames() = default;
    InputNames(const InputNames &) = delete;
    InputNames &operator=(const InputNames &) = delete;
    ~InputNames();
};

// The room for a name that the run makes: an input's name with .in made
// .out. A longer name has none, as no system opens one that long.
struct FileName {
    // Filled before it is read; left unset, as clearing it would cost more
    // than answering an input.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init)
    char bytes[4096 + sizeof ".out"];
};

// The name of `file`: its own, or the answer file of the input it names.
// False where that name has no room.
bool name_of(const KnownFile &file, FileName &name);

struct Run {
    Settings settings;
    // The options that name the run's folder, as a shell takes them, for
    // the commands that messages give: " -C judge", or "" for a run in the
    // current folder; the folder in words: "the folder that -C judge
    // names", or "this folder"; and its path from where the user stands,
    // "." where the run was given none.
    const char *folder_options = "";
    const char *folder_in_words = "this folder";
    const char *folder_path = ".";
    int exit_status = 0;
    // The most bytes that a file written may hold.
    std::uint64_t file_size_limit = UINT64_MAX;
    // The folder held now, if any.
    HeldFolder held;
    KnownFiles known;
    InputNames input_names;
    // errno of the first listing that standard output did not take, or 0.
    int listing_error = 0;
    bool listing_failed = false;
    // The folder where the user stands, from which the programs that
    // --strength runs are found; null where it runs none.
    const char *starting_folder = nullptr;
    // What the run allocated for its folders' words.
    char *folder_storage[4] = {};
    // The words of the command line, for what a message says of all the
    // inputs that it names.
    int argc = 0;
    char **argv = nullptr;
    // Whether another input named ends its lines as asked, once a message
    // has needed to know.
    enum class Found { not_yet, no, yes };
    Found inputs_end_as_asked = Found::not_yet;
    // Whether a folder that a program's run left, and that could not be
    // removed, has been named.
    bool told_of_left_folder = false;

    Run() = default;
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;
    ~Run();
};

// Lets go of the folder held at the run's end, and ends the run there for
// a stop that it held off.
void end_run(Run &run);

// The option of the run's line ends where they are not the platform's, as a
// command that a message gives needs it: " --line-ends=crlf", or "".
const char *line_ends_option(const Run &run);

// The path of `name`, in the run's folder, from the folder where the user
// stands, as a command that a message gives names it.
void path_from_user(const Run &run, const char *name, FileName &path);

// Reports a failure as "gradegen: NAME: REASON" (see report()); the run
// then exits with status 1.
void fail(Run &run, const char *name, const char *reason,
          std::initializer_list<const char *> words = {});

// Fails `name` for the system's reason for the call that just failed.
void fail_for_system_reason(Run &run, const char *name);

// Lists a line on standard output (see listed()); where standard output
// fails, check_standard_output() says so once.
void list(Run &run, const char *line, std::initializer_list<const char *> words = {});

// Lists a file that is right: "NAME: OK" on standard output.
void list_ok(Run &run, const char *name);

// Reports once, at the run's end, where standard output took nothing or
// failed: a full or closed console.
void check_standard_output(Run &run);

// Holds the folder at `path`, named `in_words` in messages, after letting go
// of the one held before; false where another holds it, and the run must
// not go on, and the run's status is 1. Where it cannot be held, the run
// says so and goes on.
bool took_folder(Run &run, const char *path, const char *in_words);

// Makes room in the table for `files` more; false where the memory for it
// cannot be had.
bool made_room(Run &run, std::size_t files);

// Remembers a file; where no room can be had, it is not remembered.
void remember(Run &run, const KnownFile &file);

// The length of the folder part of a name, before its last separator: 0
// for a name in the run's folder. A root keeps its separator.
std::size_t folder_length(const char *name);

// The identity of the folder that holds the file `name`; false where it
// has none to be had.
bool folder_of(const char *name, FileIdentity &folder);

// Makes room in the table of input names for `names` more; false where
// the memory for it cannot be had.
bool made_room_for_names(Run &run, std::size_t names);

// Remembers `name`, in the folder of identity `folder`, as a name of an
// input of the batch; an `owned` name is freed with the run.
void remember_input_name(Run &run, const char *name, const FileIdentity &folder, bool owned);

// Whether the run knows the file of that identity under another name that
// still leads to it, which is then in `earlier`. With `answers_only`, only
// answers that the run wrote count.
bool known_elsewhere(Run &run, const FileIdentity &identity, const char *name, bool answers_only,
                     FileName &earlier);

// Where the file `name`, of that identity, is one that the run knows under
// another name (see known_elsewhere()), reports it as "is the same file
// as" that name, and is true.
bool reported_known_elsewhere(Run &run, const char *name, const FileIdentity &identity,
                              bool answers_only);

// Writes `text` as the whole of the file `name`, as every file of a run is
// written: only a regular file, created where absent and never through a
// link; never one that the run knows under another name, nor, through a
// symbolic link, one at the name of an input of the batch; emptied only once
// it is known for a file of its own and the text fits the file size limit;
// and written with a stop held off until it is done (see catch_stops()), so that
// it is left as it was or complete. A file that fails is reported, and the
// run goes on; it is remembered as `as`. A stop that came meanwhile ends the
// run there, after saying that nothing from `not_reached` on was written.
void write_file(Run &run, const char *name, std::string_view text, const KnownFile &as,
                const char *not_reached);
