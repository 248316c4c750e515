// The platform's part of gradegen on POSIX systems.
#include "platform.h"

#include "wrote_whole.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <string_view>

// Standard input is read as bytes already.
void read_standard_input_as_bytes() {}

// Linux names the file of a descriptor in /proc; the name is taken only
// where it still leads to that file, not to one put there since, nor to a
// file deleted meanwhile, whose name there ends in " (deleted)".
bool standard_input_file(char *path, std::size_t room)
{
    struct stat input {};
    if (room == 0 || fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode))
        return false;
    const ssize_t length = readlink("/proc/self/fd/0", path, room - 1);
    if (length <= 0 || path[0] != '/')
        return false;
    path[length] = '\0';
    struct stat named {};
    return static_cast<std::size_t>(length) < room - 1 && stat(path, &named) == 0 &&
           named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

bool waited_for_bytes(int fd)
{
    pollfd wanted{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&wanted, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

bool wrote_text(int fd, const char *bytes, std::size_t length)
{
    return wrote_whole(fd, bytes, length);
}

// The words are the bytes that the system passed.
void utf8_command_line(int & /*argc*/, char **& /*argv*/) {}

void clear_error()
{
    errno = 0;
}

FailureReason failure_reason()
{
    FailureReason reason;
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", std::strerror(errno));
    return reason;
}

// The locale's character set, by the name of the locale that the user's
// environment chooses for characters (LC_ALL, LC_CTYPE, LANG, as setlocale
// chooses it): a statically linked program cannot load the locale itself,
// and the name tells the character set, as in "C.UTF-8" or "fr_FR.utf8".
static Encoding encoding_of_locale()
{
    const char *name = nullptr;
    for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if ((name = std::getenv(variable)) != nullptr && *name != '\0')
            break;
    const char *const codeset = name != nullptr ? std::strchr(name, '.') : nullptr;
    if (codeset == nullptr)
        return Encoding::other;
    std::size_t letters = 0;
    char folded[sizeof "utf8"] = {};
    for (const char *c = codeset + 1; *c != '\0' && *c != '@'; ++c) {
        if (*c == '-')
            continue;
        if (letters == sizeof folded - 1)
            return Encoding::other;
        folded[letters++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return std::strcmp(folded, "utf8") == 0 ? Encoding::utf8 : Encoding::other;
}

// Told once, when a message first needs it. A static of the function with
// an initializer would bring in the C++ library's guard of it, and with it
// the library itself, whose loading costs more than a whole run.
Encoding message_encoding()
{
    static bool known = false;
    static Encoding encoding = Encoding::other;
    if (!known) {
        encoding = encoding_of_locale();
        known = true;
    }
    return encoding;
}

std::size_t shell_quoted(const char *word, char *quoted, std::size_t room)
{
    bool plain = *word != '\0';
    for (const char *c = word; *c != '\0' && plain; ++c)
        plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                std::strchr("_./:@+,=-", *c) != nullptr;
    std::size_t length = 0;
    const auto add = [&](const char *text) {
        for (; *text != '\0'; ++text, ++length)
            if (length + 1 < room)
                quoted[length] = *text;
    };
    if (plain) {
        add(word);
    } else {
        // In single quotes every byte is itself but the quote, which ends
        // them, stands alone escaped and begins them again.
        add("'");
        for (const char *c = word; *c != '\0'; ++c) {
            const char letter[] = {*c, '\0'};
            add(*c == '\'' ? "'\\''" : letter);
        }
        add("'");
    }
    if (room > 0)
        quoted[length < room ? length : room - 1] = '\0';
    return length;
}

// A shell's quotes never stay in a word but where they are meant to.
bool word_kept_a_quote(const char * /*word*/)
{
    return false;
}

bool entered_folder(const char *name)
{
    return chdir(name) == 0;
}

static FileIdentity identity_of(const struct stat &status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// What a name or a descriptor leads to: null for a regular file, and
// otherwise why it is neither read nor written.
static const char *not_a_regular_file(const struct stat &status)
{
    if (S_ISDIR(status.st_mode))
        return "Is a directory";
    if (!S_ISREG(status.st_mode))
        return "Not a regular file";
    return nullptr;
}

// Where `name` is a symbolic link to nothing: its reason, with where it
// leads as the word. A file is never made through it, outside the folder.
static bool link_to_nothing(const char *name, OpenedFile &file)
{
    struct stat status {};
    if (lstat(name, &status) != 0 || !S_ISLNK(status.st_mode))
        return false;
    // Another program may have put something at its end meanwhile: then the
    // name is judged by what stands there.
    struct stat target {};
    if (stat(name, &target) == 0 || errno != ENOENT)
        return false;
    const ssize_t length = readlink(name, file.word, sizeof file.word - 1);
    file.word[length > 0 ? length : 0] = '\0';
    file.why_not = "is a link to %s, where nothing is";
    return true;
}

// Opens `name` with `flags` only where it is a regular file. What the name
// leads to, where something stands there, is judged before it is opened
// (but where the caller has found a regular file there), so that a device or
// a FIFO found there is not opened; and again after, as the name may have
// been changed in between: what was opened then is closed unread and
// unwritten. O_NONBLOCK
// keeps a FIFO opened so from making the run wait for a writer or a reader,
// and O_NOCTTY a terminal from becoming the run's own. A file is created
// only with O_EXCL, which follows no link.
static OpenedFile opened_regular_file(const char *name, int flags, bool create,
                                      bool found_regular = false)
{
    OpenedFile file;
    struct stat status {};
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A file to be made is made at once where nothing stands at the name,
    // with no look before: O_EXCL opens nothing that was there. Where that
    // fails, the name is judged as below, which tells the failure.
    if (const int made = create ? open(name, flags | O_CREAT | O_EXCL, 0666) : -1; made >= 0) {
        if (fstat(made, &status) == 0) {
            file.fd = made;
            file.identity = identity_of(status);
            return file;
        }
        (void)close(made);
    }
    const bool seen = !found_regular && stat(name, &status) == 0;
    if (seen && (file.why_not = not_a_regular_file(status)) != nullptr)
        return file;
    // Where nothing stands at the name, the file is made, again.
    const bool absent = !seen && errno == ENOENT && create;
    clear_error();
    int fd = absent ? -1 : open(name, flags);
    if (fd < 0 && (absent || errno == ENOENT) && create) {
        fd = open(name, flags | O_CREAT | O_EXCL, 0666);
        // Made by another in between, or a link to nothing.
        if (fd < 0 && errno == EEXIST && !link_to_nothing(name, file))
            fd = open(name, flags);
    }
    if (fd < 0) {
        const int error = errno;
        if (file.why_not != nullptr || link_to_nothing(name, file))
            return file;
        // What was swapped in between the look and the opening, such as a
        // FIFO with no reader, is called what it is.
        if (stat(name, &status) == 0 && (file.why_not = not_a_regular_file(status)) != nullptr)
            return file;
        errno = error;
        noted_failure(file);
        file.nothing_there = error == ENOENT;
        return file;
    }
    clear_error();
    if (fstat(fd, &status) != 0)
        noted_failure(file);
    else
        file.why_not = not_a_regular_file(status);
    if (file.why_not != nullptr) {
        (void)close(fd);
        return file;
    }
    file.fd = fd;
    file.identity = identity_of(status);
    file.size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

OpenedFile opened_data_file(const char *name)
{
    return opened_regular_file(name, O_WRONLY, true);
}

OpenedFile opened_for_reading(const char *name, bool found_regular)
{
    return opened_regular_file(name, O_RDONLY, false, found_regular);
}

bool leads_to(const char *name, const FileIdentity &identity)
{
    struct stat status {};
    if (stat(name, &status) != 0)
        return false;
    const FileIdentity found = identity_of(status);
    return found.volume == identity.volume && found.index == identity.index;
}

bool regular_file_at(const char *name)
{
    struct stat status {};
    return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

bool anything_at(const char *name)
{
    struct stat status {};
    return lstat(name, &status) == 0;
}

bool folder_holding(const char *const names[], std::size_t count, char *found, std::size_t room)
{
    DIR *const folder = opendir(".");
    if (folder == nullptr)
        return false;
    bool holds = false;
    while (const dirent *entry = readdir(folder)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0 ||
            length >= room || length + sizeof "/.10.out" > 256)
            continue;
        std::size_t held = 0;
        for (; held < count; ++held) {
            char path[256 + sizeof "/.10.out"];
            (void)std::snprintf(path, sizeof path, "%s/%s", entry->d_name, names[held]);
            if (!regular_file_at(path))
                break;
        }
        if (held == count) {
            std::memcpy(found, entry->d_name, length + 1);
            holds = true;
            break;
        }
    }
    (void)closedir(folder);
    return holds;
}

bool is_absolute_path(const char *path)
{
    return path[0] == '/';
}

const char path_separator = '/';

// The data's names all begin with a full stop and a digit.
const char move_up_command[] = "mv %q/.[0-9]* %q";

const bool shell_globs_names = true;

const char rename_command[] = "mv %q %q";

const char whole_folder_copy[] = "cp -a, its name followed by /. and then %q";

bool emptied(int fd)
{
    return ftruncate(fd, 0) == 0;
}

// A descriptor that the run keeps to its end, `opened` or -1 with errno
// set, moved above the standard three that the writer re-points. Moved only
// where it took one of the three, so that a run with no descriptor to
// spare above them still holds its folder.
static int kept_descriptor(int opened)
{
    if (opened < 0 || opened > STDERR_FILENO)
        return opened;
    const int moved = fcntl(opened, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    (void)close(opened);
    errno = error;
    return moved;
}

// The folder's descriptor for a lock on it, or -1 with errno set.
static int folder_descriptor(const char *path)
{
    return kept_descriptor(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool file_identity(const char *name, FileIdentity &identity, bool &regular)
{
    struct stat status {};
    if (stat(name, &status) != 0)
        return false;
    identity = identity_of(status);
    regular = S_ISREG(status.st_mode);
    return true;
}

// The time on a clock that only goes forward, in nanoseconds.
static long long now_in_nanoseconds()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// An alarm that cuts a blocking wait short, and does nothing else.
static void cut_wait(int /*signal*/) {}

// Waits for the lock of `hold` on the folder until `deadline`, in a
// blocking flock, so that the system hands the lock on as soon as it is let
// go, to the runs that wait for it: none is left polling while later ones
// take it. An alarm, which restarts nothing, ends the wait at the deadline.
// False with errno set: EWOULDBLOCK where the deadline came first.
static bool locked_in_turn(int folder, Hold hold, long long deadline)
{
    const int operation = hold == Hold::exclusive ? LOCK_EX : LOCK_SH;
    struct sigaction alarm_action {};
    struct sigaction before {};
    alarm_action.sa_handler = cut_wait;
    (void)sigemptyset(&alarm_action.sa_mask);
    if (sigaction(SIGALRM, &alarm_action, &before) != 0)
        return false;
    bool locked = false;
    errno = EWOULDBLOCK;
    for (long long left = 0; !locked && (left = deadline - now_in_nanoseconds()) > 0;) {
        // In whole microseconds, rounded up, so that the wait is never 0.
        const long long microseconds = (left + 999) / 1000;
        itimerval wait{};
        wait.it_value.tv_sec = static_cast<time_t>(microseconds / 1'000'000);
        wait.it_value.tv_usec = static_cast<suseconds_t>(microseconds % 1'000'000);
        if (setitimer(ITIMER_REAL, &wait, nullptr) != 0)
            break;
        locked = flock(folder, operation) == 0;
        if (!locked && errno != EINTR)
            break;
        errno = EWOULDBLOCK;
    }
    const int error = errno;
    const itimerval stopped{};
    (void)setitimer(ITIMER_REAL, &stopped, nullptr);
    (void)sigaction(SIGALRM, &before, nullptr);
    errno = error;
    return locked;
}

// Whether the mode lets some user search a folder but not read it: its
// owner, its group or the others. A user who may not search it cannot run
// in it at all.
static bool searched_unread(mode_t mode)
{
    return ((mode & S_IXUSR) != 0 && (mode & S_IRUSR) == 0) ||
           ((mode & S_IXGRP) != 0 && (mode & S_IRGRP) == 0) ||
           ((mode & S_IXOTH) != 0 && (mode & S_IROTH) == 0);
}

// Whether some user may be kept from reading the folder by an access
// control list, which the mode's bits do not show.
static bool has_access_list(const char *path)
{
    const char *const lists[] = {"system.posix_acl_access", "system.nfs4_acl"};
    return std::any_of(std::begin(lists), std::end(lists),
                       [path](const char *list) { return getxattr(path, list, nullptr, 0) > 0; });
}

// Whether the folder is on a network file system, whose client keeps a
// folder's lock to itself but passes a file's lock on to the server. Such a
// file system has no device of its own, so only a folder whose device has
// major number 0 (as those of tmpfs and overlayfs have too) is asked.
static bool on_network_file_system(int folder, const struct stat &identity)
{
#ifdef __linux__
    struct statfs system {};
    if (major(identity.st_dev) != 0 || fstatfs(folder, &system) != 0)
        return false;
    const unsigned long long kinds[] = {0x6969 /* NFS */, 0xff534d42 /* CIFS */,
                                        0xfe534d42 /* SMB2 */};
    return std::find(std::begin(kinds), std::end(kinds),
                     static_cast<unsigned long long>(system.f_type)) != std::end(kinds);
#else
    (void)folder;
    (void)identity;
    return false;
#endif
}

// Locks `fd` for `hold`: at once where it is free, else in turn until the
// deadline of the run's wait, which the first wait sets. False with errno
// set: EWOULDBLOCK where the deadline came first.
static bool locked(int fd, Hold hold, long long &deadline)
{
    if (flock(fd, (hold == Hold::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        return false;
    if (deadline == 0)
        deadline = now_in_nanoseconds() + folder_wait_seconds * 1'000'000'000LL;
    return locked_in_turn(fd, hold, deadline);
}

// The file that runs lock in a folder that some user may not read, or that
// is shared over a network: the first run to need it makes it, empty, and
// the last to let go of it removes it.
static const char hold_file[] = ".gradegen-lock";

// Opens the hold file in `folder`, a descriptor that may only search it,
// making it where it is not, with the right to lock it for every user that
// the folder lets in; its descriptor, or -1 with errno set: EACCES or EROFS
// where none stands and none may be made.
static int opened_hold_file(int folder)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // A run may remove the file between the two tries; it is then made
    // anew, a few times at most.
    for (int tries = 0; tries < 100; ++tries) {
        int file = openat(folder, hold_file, O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        // Past the umask: every user that may enter the folder locks it.
        if (file >= 0) {
            (void)fchmod(file, 0666);
            return kept_descriptor(file);
        }
        const int not_made = errno;
        if (not_made != EEXIST && not_made != EACCES && not_made != EROFS)
            return -1;
        file = openat(folder, hold_file, O_RDWR | flags);
        // Locally a file read alone takes any lock: the folder's file system
        // is read alone, or one that kept the right to write made the file.
        if (file < 0 && (errno == EACCES || errno == EROFS))
            file = openat(folder, hold_file, O_RDONLY | flags);
        if (file >= 0 || errno != ENOENT)
            return kept_descriptor(file);
        if (not_made != EEXIST) {
            errno = not_made;
            return -1;
        }
    }
    return -1;
}

// Whether the hold file's name in `folder` leads to the file `opened`.
static bool names_hold_file(int folder, const struct stat &opened)
{
    struct stat named {};
    return fstatat(folder, hold_file, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Takes the hold file in `folder`, locked for `hold`; its descriptor, or -1
// with errno set: EWOULDBLOCK where another holds it still at the deadline.
// Only the file that the folder names once it is locked holds it: a run
// that let go of it meanwhile removed it, and the next makes another.
static int taken_hold_file(int folder, Hold hold, long long &deadline)
{
    for (;;) {
        const int file = opened_hold_file(folder);
        if (file < 0)
            return -1;
        struct stat opened {};
        if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            (void)close(file);
            // Something else stands at the name, as a directory does.
            errno = EEXIST;
            return -1;
        }
        if (!locked(file, hold, deadline)) {
            const int error = errno;
            (void)close(file);
            errno = error;
            return -1;
        }
        if (names_hold_file(folder, opened))
            return file;
        (void)close(file);
        if (deadline == 0)
            deadline = now_in_nanoseconds() + folder_wait_seconds * 1'000'000'000LL;
        if (now_in_nanoseconds() >= deadline) {
            errno = EWOULDBLOCK;
            return -1;
        }
    }
}

// The folder and hold file that the run holds now, for a stop that ends
// the run to let go of them as the run would: the other state that a
// signal handler shares with the run.
static volatile std::sig_atomic_t held_file_folder = -1;
static volatile std::sig_atomic_t held_file = -1;

// Removes the hold file `file` from `folder`, where no other run holds it
// and it is still the empty file that the folder names, as a user's own
// file of that name may not be; then lets go of it. Calls only what a
// signal handler may call.
static void let_go_of_hold_file(int folder, int file)
{
    struct stat opened {};
    // Not all checks that share the file have let go where it cannot be
    // held alone; the last of them removes it.
    if (flock(file, LOCK_EX | LOCK_NB) == 0 && fstat(file, &opened) == 0 && opened.st_size == 0 &&
        names_hold_file(folder, opened))
        (void)unlinkat(folder, hold_file, 0);
    (void)close(file);
}

HeldFolder held_folder(Hold hold, const char *path)
{
    // A lock on the folder itself adds no file to it, and lets any number of
    // checks share it, but it needs the right to read the folder, and a
    // network file system keeps it to one machine. Where some user may not
    // read the folder (a drop folder of mode 0333 or 0773, or one with an
    // access control list), and on a network file system, every run locks
    // the hold file in it as well, in the same way, so that a run that can
    // lock the folder and one that cannot still take turns: a file's lock
    // holds whatever the network namespace, and NFS passes it on.
    // The descriptors stay open until let_go() or the end of the run.
    HeldFolder held;
    int folder = folder_descriptor(path);
    bool readable = folder >= 0;
#ifdef O_PATH
    if (!readable && errno == EACCES)
        folder = kept_descriptor(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    held.kept[0] = folder;
    struct stat identity {};
    if (folder < 0 || fstat(folder, &identity) != 0) {
        let_go(held);
        return held;
    }
    const bool needs_file = !readable || searched_unread(identity.st_mode) ||
                            has_access_list(path) || on_network_file_system(folder, identity);
    // The clock is read only once the run must wait.
    long long deadline = 0;
    // The folder first and then the file, in every run, so that no two runs
    // wait for each other.
    if (readable && !locked(folder, hold, deadline)) {
        held.hold = errno == EWOULDBLOCK ? FolderHold::held_by_another : FolderHold::not_held;
        // Some network file systems have no locks.
        let_go(held);
        return held;
    }
    if (needs_file) {
        const int file = taken_hold_file(folder, hold, deadline);
        held.kept[1] = file;
        // No run may write into a folder of a file system read alone.
        if (file < 0 && errno != EROFS) {
            held.hold = errno == EWOULDBLOCK ? FolderHold::held_by_another : FolderHold::not_held;
            let_go(held);
            return held;
        }
        held_file_folder = folder;
        held_file = file;
        // A stop that ends the run removes the file, as the run would.
        if (file >= 0)
            catch_stops();
    }
    held.hold = FolderHold::held;
    return held;
}

// The whole of a small file of the system into `bytes`, cut at its room;
// its length, or 0.
static std::size_t system_file(const char *name, char *bytes, std::size_t room)
{
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t length = 0;
    for (ssize_t got = 0;
         length + 1 < room && (got = read(fd, bytes + length, room - 1 - length)) > 0;)
        length += static_cast<std::size_t>(got);
    (void)close(fd);
    bytes[length] = '\0';
    return length;
}

// Reads a number in base `base` at `*at`, moving past it.
static unsigned long long number_at(const char *&at, int base)
{
    unsigned long long value = 0;
    for (;; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
        if (digit >= base)
            return value;
        value =
            value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
    }
}

#ifdef __linux__
// The process that holds the lock of one line of /proc/locks, from `line`
// to `end`, where it locks the file `folder`; 0 where it does not. A line
// reads "1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF"; a waiter's has
// "->" after the number, and is no holder.
static unsigned long long locking_process(const char *line, const char *end,
                                          const struct stat &folder)
{
    const std::string_view text(line, static_cast<std::size_t>(end - line));
    const std::size_t kind = text.find("FLOCK");
    if (kind == std::string_view::npos || text.find("->") != std::string_view::npos)
        return 0;
    const char *at = line + kind;
    // Past the kind, the advisory word and the mode.
    for (int field = 0; field < 3; ++field) {
        while (at < end && *at != ' ')
            ++at;
        while (at < end && *at == ' ')
            ++at;
    }
    const unsigned long long process = number_at(at, 10);
    const unsigned long long device_major = number_at(++at, 16);
    const unsigned long long device_minor = number_at(++at, 16);
    const unsigned long long inode = number_at(++at, 10);
    const bool same = device_major == major(folder.st_dev) &&
                      device_minor == minor(folder.st_dev) && inode == folder.st_ino;
    return same ? process : 0;
}
#endif

#ifdef __linux__
// The process that locks the folder, from /proc/locks; 0 where none does.
static unsigned long long locking_process(const struct stat &folder)
{
    char locks[65536];
    if (system_file("/proc/locks", locks, sizeof locks) == 0)
        return 0;
    for (const char *line = locks; *line != '\0';) {
        const char *end = std::strchr(line, '\n');
        if (end == nullptr)
            end = line + std::strlen(line);
        if (const unsigned long long process = locking_process(line, end, folder))
            return process;
        line = *end == '\0' ? end : end + 1;
    }
    return 0;
}

#endif

bool folder_holder(const char *path, FolderHolder &holder)
{
#ifdef __linux__
    struct stat folder {};
    if (stat(path, &folder) != 0)
        return false;
    unsigned long long process = locking_process(folder);
    const int search = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat file {};
    if (process == 0 && search >= 0 && fstatat(search, hold_file, &file, AT_SYMLINK_NOFOLLOW) == 0)
        process = locking_process(file);
    if (search >= 0)
        (void)close(search);
    if (process == 0)
        return false;
    holder.process = static_cast<long long>(process);
    char comm[sizeof "/proc/18446744073709551615/comm"];
    (void)std::snprintf(comm, sizeof comm, "/proc/%llu/comm", process);
    const std::size_t length = system_file(comm, holder.name, sizeof holder.name);
    if (length > 0 && holder.name[length - 1] == '\n')
        holder.name[length - 1] = '\0';
    if (holder.name[0] == '\0')
        (void)std::snprintf(holder.name, sizeof holder.name, "whose name is not known");
    return true;
#else
    (void)path;
    (void)holder;
    return false;
#endif
}

void let_go(HeldFolder &folder)
{
    // The reason of a hold that failed outlives its descriptors.
    const int error = errno;
    if (folder.kept[1] >= 0) {
        held_file = -1;
        let_go_of_hold_file(static_cast<int>(folder.kept[0]), static_cast<int>(folder.kept[1]));
        folder.kept[1] = -1;
    }
    if (folder.kept[0] >= 0)
        (void)close(static_cast<int>(folder.kept[0]));
    folder.kept[0] = -1;
    errno = error;
}

std::uint64_t file_size_limit()
{
    // Past the limit a write then fails with EFBIG, which is reported as any
    // failed write is; a file that would pass it is not even begun.
    (void)std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

// Whether the run is writing a file, and the stop that came meanwhile: the
// one state that a signal handler may share with the run.
static volatile std::sig_atomic_t writing_a_file = 0;
static volatile std::sig_atomic_t stop_while_writing = 0;

extern "C" void note_stop(int signal)
{
    if (writing_a_file == 0) {
        if (held_file >= 0)
            let_go_of_hold_file(held_file_folder, held_file);
        (void)std::signal(signal, SIG_DFL);
        (void)std::raise(signal);
        return;
    }
    stop_while_writing = signal;
}

void catch_stops()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        if (std::signal(signal, note_stop) == SIG_IGN)
            (void)std::signal(signal, SIG_IGN);
}

void start_of_file()
{
    writing_a_file = 1;
}

int end_of_file()
{
    writing_a_file = 0;
    return stop_while_writing;
}

void honour_stop(int signal)
{
    if (held_file >= 0)
        let_go_of_hold_file(held_file_folder, held_file);
    (void)std::signal(signal, SIG_DFL);
    (void)std::raise(signal);
    // Where the signal cannot end the run, the status that a shell gives
    // for it.
    _exit(128 + signal);
}

// In the C library's words for them.
const char *stop_words(int signal)
{
    return signal == SIGINT ? "Interrupt" : signal == SIGTERM ? "Terminated" : "Hangup";
}
