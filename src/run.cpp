// What every mode of a run shares: its failures and listings, the folder
// that it holds, the files that it knows, and the one way that it writes a
// file.
#include "run.h"

#include "folder_hold.h"
#include "report.h"
#include "stops.h"
#include "wrote_whole.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool name_of(const KnownFile &file, FileName &name)
{
    const std::size_t length = std::strlen(file.name);
    if (length + sizeof ".out" > sizeof name.bytes)
        return false;
    std::memcpy(name.bytes, file.name, length + 1);
    if (file.is_answer)
        std::memcpy(name.bytes + length - (sizeof ".in" - 1), ".out", sizeof ".out");
    return true;
}

// Ends the run where a stop came while the run held it off, and the run may
// stop now.
static void honour_any_stop()
{
    if (const int stop = stop_to_honour())
        end_by_stop(stop);
}

void end_run(Run &run)
{
    let_go(run.held);
    honour_any_stop();
}

// free() is called only for what was allocated: a run that allocated
// nothing skips the look-up of its first call.
Run::~Run()
{
    for (char *storage : folder_storage)
        if (storage != nullptr)
            std::free(storage);
}

KnownFiles::~KnownFiles()
{
    if (slots != first)
        std::free(slots);
}

void path_from_user(const Run &run, const char *name, FileName &path)
{
    if (std::strcmp(run.folder_path, ".") == 0)
        (void)std::snprintf(path.bytes, sizeof path.bytes, "%s", name);
    else
        (void)std::snprintf(path.bytes, sizeof path.bytes, "%s%c%s", run.folder_path,
                            path_separator, name);
}

const char *line_ends_option(const Run &run)
{
    if (run.settings.line_ends == platform_line_ends)
        return "";
    return run.settings.line_ends == LineEnds::crlf ? " --line-ends=crlf" : " --line-ends=lf";
}

void fail(Run &run, const char *name, const char *reason, std::initializer_list<const char *> words)
{
    report(name, reason, words);
    run.exit_status = 1;
    honour_any_stop();
}

// Out of line, so that the reason's room is not on the stack of its callers.
[[gnu::noinline]] void fail_for_system_reason(Run &run, const char *name)
{
    fail(run, name, "%s", {failure_reason().words});
}

void list(Run &run, const char *line, std::initializer_list<const char *> words)
{
    if (!run.listing_failed) {
        clear_error();
        if (!listed(line, words)) {
            run.listing_failed = true;
            run.listing_error = errno;
        }
    }
    honour_any_stop();
}

void list_ok(Run &run, const char *name)
{
    // As checksum tools list the files that are right.
    list(run, "%s: OK", {name});
}

// Some C runtimes flag a failed write without a reason.
static const char write_error[] = "write error";

void check_standard_output(Run &run)
{
    // The usage and version texts leave through the C runtime's stream, in
    // its words.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        run.listing_failed = true;
        run.listing_error = errno;
    }
    if (run.listing_failed)
        fail(run, "standard output",
             run.listing_error != 0 ? std::strerror(run.listing_error) : write_error);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the path, then its words.
bool took_folder(Run &run, const char *path, const char *in_words)
{
    let_go(run.held);
    const Hold hold = run.settings.mode == Mode::write ? Hold::exclusive : Hold::shared;
    run.held = held_folder(hold, path);
    if (run.held.hold == FolderHold::stopped)
        end_by_stop(stop_to_honour());
    if (may_go_on(run.held, hold, path, in_words))
        return true;
    run.exit_status = 1;
    return false;
}

static bool same(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.index == b.index;
}

static std::size_t slot_of(const KnownFiles &known, const FileIdentity &identity)
{
    std::uint64_t mixed = identity.index * 0x9e3779b97f4a7c15ULL ^ identity.volume;
    mixed ^= mixed >> 29U;
    return static_cast<std::size_t>(mixed) & (known.capacity - 1);
}

static void insert(KnownFiles &known, const KnownFile &file)
{
    std::size_t i = slot_of(known, file.identity);
    while (known.slots[i].name != nullptr && !same(known.slots[i].identity, file.identity))
        i = (i + 1) & (known.capacity - 1);
    if (known.slots[i].name == nullptr)
        ++known.count;
    known.slots[i] = file;
}

// Gives the table room for `entries` at most half full; false where no room
// can be had.
static bool has_room_for(KnownFiles &known, std::size_t entries)
{
    if (2 * entries <= known.capacity)
        return true;
    std::size_t capacity = known.capacity == 0 ? 32 : known.capacity;
    while (2 * entries > capacity)
        capacity *= 2;
    auto *grown = static_cast<KnownFile *>(std::calloc(capacity, sizeof(KnownFile)));
    if (grown == nullptr)
        return false;
    KnownFile *const old = known.slots;
    const std::size_t old_capacity = known.capacity;
    known.slots = grown;
    known.capacity = capacity;
    known.count = 0;
    for (std::size_t i = 0; i < old_capacity; ++i)
        if (old[i].name != nullptr)
            insert(known, old[i]);
    if (old != known.first)
        std::free(old);
    return true;
}

bool made_room(Run &run, std::size_t files)
{
    return has_room_for(run.known, run.known.count + files);
}

void remember(Run &run, const KnownFile &file)
{
    if (has_room_for(run.known, run.known.count + 1))
        insert(run.known, file);
}

bool known_elsewhere(Run &run, const FileIdentity &identity, const char *name, bool answers_only,
                     FileName &earlier)
{
    const KnownFiles &known = run.known;
    for (std::size_t i = slot_of(known, identity);; i = (i + 1) & (known.capacity - 1)) {
        const KnownFile &file = known.slots[i];
        if (file.name == nullptr)
            return false;
        if (!same(file.identity, identity))
            continue;
        if (answers_only && !file.is_answer)
            return false;
        // One name given twice names one file; and a file that has gone may
        // have given its identity to a new one.
        return name_of(file, earlier) && std::strcmp(earlier.bytes, name) != 0 &&
               leads_to(earlier.bytes, identity);
    }
}

static const char same_file[] = "is the same file as %s";

// Out of line, so that the name's room is not on the stack of every write.
[[gnu::noinline]] bool reported_known_elsewhere(Run &run, const char *name,
                                                const FileIdentity &identity, bool answers_only)
{
    FileName earlier;
    if (!known_elsewhere(run, identity, name, answers_only, earlier))
        return false;
    fail(run, name, same_file, {earlier.bytes});
    return true;
}

// Where another name of the run's files leads now to the file `name`, of
// that identity, reports it as the same file, and is true: that name's file
// may have been replaced since the run knew it, as an editor saves, by a
// new file renamed over it. Each name is looked up again, so it is asked
// only of a file that may have other names.
[[gnu::noinline]] static bool reported_known_by_name(Run &run, const char *name,
                                                     const FileIdentity &identity)
{
    const KnownFiles &known = run.known;
    for (std::size_t i = 0; i < known.capacity; ++i) {
        FileName other;
        if (known.slots[i].name == nullptr || !name_of(known.slots[i], other) ||
            std::strcmp(other.bytes, name) == 0 || !leads_to(other.bytes, identity))
            continue;
        fail(run, name, same_file, {other.bytes});
        return true;
    }
    return false;
}

// Why the write that just failed failed, where the system says.
static FailureReason write_failure()
{
    if (errno != 0)
        return failure_reason();
    FailureReason reason;
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", write_error);
    return reason;
}

// Empties, unless it is empty, writes and closes the file opened at `fd`;
// false, with why not in `why_not`, where that failed.
static bool emptied_written_and_closed(int fd, bool empty, std::string_view text,
                                       FailureReason &why_not)
{
    clear_error();
    bool written = (empty || emptied(fd)) && wrote_whole(fd, text.data(), text.size());
    if (!written)
        why_not = write_failure();
    // Network and quota-enforcing file systems may accept a write and
    // report its failure only when the file is closed.
    clear_error();
    if (close(fd) != 0 && written) {
        why_not = write_failure();
        written = false;
    }
    return written;
}

void write_file(Run &run, const char *name, std::string_view text, const KnownFile &as,
                const char *not_reached)
{
    // A file that would pass the limit is not even begun.
    if (text.size() > run.file_size_limit) {
        errno = EFBIG;
        fail_for_system_reason(run, name);
        return;
    }
    // A stop is held off from before the file is made, as a file just made
    // is empty: where it is not made complete, it is not made at all.
    start_of_file();
    const OpenedFile file = opened_data_file(name);
    if (file.fd < 0) {
        fail(run, name, file.why_not, {file.word});
    } else if (reported_known_elsewhere(run, name, file.identity, false) ||
               (file.may_have_other_names && reported_known_by_name(run, name, file.identity))) {
        (void)close(file.fd);
    } else {
        // Written or not, it is never written again under another name.
        remember(run, {file.identity, as.name, as.is_answer});
        FailureReason why_not;
        if (!emptied_written_and_closed(file.fd, file.size == 0, text, why_not))
            fail(run, name, "%s", {why_not.words});
    }
    const int stop = end_of_file();
    if (stop == 0)
        return;
    if (stops_silently(stop))
        end_by_stop(stop);
    if (not_reached != nullptr)
        fail(run, nullptr, "stopped (%s) once %s was done: nothing from %s on was written",
             {stop_words(stop), name, not_reached});
    else
        fail(run, nullptr, "stopped (%s) once %s was done", {stop_words(stop), name});
    end_by_stop(stop);
}
