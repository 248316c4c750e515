// What every mode of a run shares: its failures and listings, the folder
// that it holds, the files that it knows, and the one way that it writes a
// file.
#include "run.h"

#include "folder_hold.h"
#include "report.h"
#include "stops.h"
#include "wrote_whole.h"

#include <unistd.h>

#include <algorithm>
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

InputNames::~InputNames()
{
    for (std::size_t i = 0; i < capacity; ++i)
        if (slots[i].owned)
            std::free(const_cast<char *>(slots[i].name));
    std::free(slots);
}

std::size_t folder_length(const char *name)
{
    const char *separator = std::strrchr(name, '/');
    if (const char *other = std::strrchr(name, path_separator); other > separator)
        separator = other;
    if (separator == nullptr)
        return 0;
    const auto at = static_cast<std::size_t>(separator - name);
    return at == 0 || name[at - 1] == ':' ? at + 1 : at;
}

bool folder_of(const char *name, FileIdentity &folder)
{
    const std::size_t length = folder_length(name);
    FileName path;
    if (length >= sizeof path.bytes)
        return false;
    std::memcpy(path.bytes, name, length);
    path.bytes[length] = '\0';
    bool regular = false;
    return file_identity(length == 0 ? "." : path.bytes, folder, regular) && !regular;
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
    run.exit_status = std::max(run.exit_status, 1);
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

static std::uint64_t mixed(const FileIdentity &identity)
{
    std::uint64_t mix = identity.index * 0x9e3779b97f4a7c15ULL ^ identity.volume;
    return mix ^ (mix >> 29U);
}

// Where a known file's probe starts.
struct IdentitySlot {
    std::size_t operator()(const KnownFile &file) const
    {
        return static_cast<std::size_t>(mixed(file.identity));
    }
};

// A name's byte as names are told apart, where a letter's case does not
// count: the hash of a name is the same for both kinds of platform.
static unsigned char folded(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte;
}

// The name in its folder: past the folder part, and the separator after
// it, which a root's folder part holds already.
static const char *last_part(const char *name)
{
    const char *const after = name + folder_length(name);
    return after + (*after == '/' || *after == path_separator ? 1 : 0);
}

static std::size_t name_start(const FileIdentity &folder, const char *name)
{
    std::uint64_t hash = mixed(folder);
    for (const char *c = last_part(name); *c != '\0'; ++c)
        hash = (hash ^ folded(*c)) * 0x100000001b3ULL;
    return static_cast<std::size_t>(hash ^ (hash >> 32U));
}

static bool same_last_part(const char *a, const char *b)
{
    a = last_part(a);
    b = last_part(b);
    if (!names_ignore_case)
        return std::strcmp(a, b) == 0;
    for (; *a != '\0' && folded(*a) == folded(*b); ++a, ++b) {
    }
    return folded(*a) == folded(*b);
}

// Where an input name's probe starts.
struct NameSlot {
    std::size_t operator()(const InputName &input) const
    {
        return name_start(input.folder, input.name);
    }
};

// Puts `entry` into the first free slot from where its probe starts: an
// entry is never replaced, as a file that has gone may have given its
// identity to a new one.
template <typename Entry, typename Start>
static void insert(Entry *slots, std::size_t capacity, std::size_t &count, const Entry &entry)
{
    std::size_t i = Start()(entry) & (capacity - 1);
    while (slots[i].name != nullptr)
        i = (i + 1) & (capacity - 1);
    slots[i] = entry;
    ++count;
}

// Gives a table room for `entries` at most half full, in new slots where
// it must grow out of `own_slots`; false where no room can be had.
template <typename Entry, typename Start>
static bool has_room_for(Entry *&slots, std::size_t &capacity, std::size_t &count,
                         std::size_t entries, const Entry *own_slots)
{
    if (2 * entries <= capacity)
        return true;
    std::size_t grown_capacity = capacity == 0 ? 32 : capacity;
    while (2 * entries > grown_capacity)
        grown_capacity *= 2;
    auto *grown = static_cast<Entry *>(std::calloc(grown_capacity, sizeof(Entry)));
    if (grown == nullptr)
        return false;
    Entry *const old = slots;
    const std::size_t old_capacity = capacity;
    slots = grown;
    capacity = grown_capacity;
    count = 0;
    for (std::size_t i = 0; i < old_capacity; ++i)
        if (old[i].name != nullptr)
            insert<Entry, Start>(slots, capacity, count, old[i]);
    if (old != own_slots)
        std::free(old);
    return true;
}

bool made_room(Run &run, std::size_t files)
{
    KnownFiles &known = run.known;
    return has_room_for<KnownFile, IdentitySlot>(known.slots, known.capacity, known.count,
                                                 known.count + files, known.first);
}

void remember(Run &run, const KnownFile &file)
{
    KnownFiles &known = run.known;
    if (made_room(run, 1))
        insert<KnownFile, IdentitySlot>(known.slots, known.capacity, known.count, file);
}

bool made_room_for_names(Run &run, std::size_t names)
{
    InputNames &inputs = run.input_names;
    return has_room_for<InputName, NameSlot>(inputs.slots, inputs.capacity, inputs.count,
                                             inputs.count + names, nullptr);
}

void remember_input_name(Run &run, const char *name, const FileIdentity &folder, bool owned)
{
    InputNames &inputs = run.input_names;
    if (made_room_for_names(run, 1))
        insert<InputName, NameSlot>(inputs.slots, inputs.capacity, inputs.count,
                                    {folder, name, owned});
    else if (owned)
        std::free(const_cast<char *>(name));
}

bool known_elsewhere(Run &run, const FileIdentity &identity, const char *name, bool answers_only,
                     FileName &earlier)
{
    const KnownFiles &known = run.known;
    for (std::size_t i = mixed(identity) & (known.capacity - 1);;
         i = (i + 1) & (known.capacity - 1)) {
        const KnownFile &file = known.slots[i];
        if (file.name == nullptr)
            return false;
        if (!same(file.identity, identity) || (answers_only && !file.is_answer))
            continue;
        // One name given twice names one file; and a file that has gone may
        // have given its identity to a new one.
        if (name_of(file, earlier) && std::strcmp(earlier.bytes, name) != 0 &&
            leads_to(earlier.bytes, identity))
            return true;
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

// The input of the batch at whose name the symbolic link `name` ends,
// wherever it leads and whatever stands there now; null where it is none,
// or `name` is no link.
static const char *input_at_end_of_link(const Run &run, const char *name)
{
    const InputNames &inputs = run.input_names;
    FileName end;
    FileIdentity folder;
    if (inputs.count == 0 || !final_path(name, end.bytes, sizeof end.bytes) ||
        std::strcmp(end.bytes, name) == 0 || !folder_of(end.bytes, folder))
        return nullptr;
    for (std::size_t i = name_start(folder, end.bytes) & (inputs.capacity - 1);
         inputs.slots[i].name != nullptr; i = (i + 1) & (inputs.capacity - 1))
        if (same(inputs.slots[i].folder, folder) && same_last_part(inputs.slots[i].name, end.bytes))
            return inputs.slots[i].name;
    return nullptr;
}

// Where `name`, of that identity, may have another name that the run must
// not write: a batch's input that the link `name` ends at, or one of the
// ten files' names that leads to it now, as an editor saves a file (a new
// file renamed over the name); reports it as the same file, and is true.
// The ten are looked up again, as they are few; a batch's inputs are found
// by name, as they may be many.
[[gnu::noinline]] static bool reported_by_another_name(Run &run, const char *name,
                                                       const FileIdentity &identity)
{
    if (run.settings.answer) {
        const char *const input = input_at_end_of_link(run, name);
        if (input != nullptr)
            fail(run, name, same_file, {input});
        return input != nullptr;
    }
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
               (file.may_have_other_names && reported_by_another_name(run, name, file.identity))) {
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
