// Holding a folder on POSIX systems. A lock on the folder itself adds no
// file to it and lets any number of checks share it, but it needs the
// right to read the folder, and a network file system keeps it to one
// machine. Where some user may not read the folder (a drop folder of mode
// 0333 or 0773, or one with an access control list), and on a network file
// system, every run locks a hold file in it as well, so that a run that can
// lock the folder and one that cannot still take turns: a file's lock holds
// whatever the network namespace, and NFS passes it on.
#include "folder_hold.h"

#include "platform.h"
#include "stops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>

// The hold file, hold_file_name, is locked by every run in a folder that
// needs one: the first run to need it makes it, empty, and the last to let
// go of it removes it.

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

static long long now_in_nanoseconds()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// The end of a run's wait, which its first wait sets: 0 until then, so
// that the clock is read only once a run must wait.
struct Deadline {
    long long at = 0;

    long long left()
    {
        if (at == 0)
            at = now_in_nanoseconds() + folder_wait_seconds * 1'000'000'000LL;
        return at - now_in_nanoseconds();
    }
};

// An alarm that cuts a blocking wait short, and does nothing else.
static void cut_wait(int /*signal*/) {}

// Arms the alarm for `nanoseconds`, rounded up to whole microseconds so
// that it is never 0; false where it cannot be.
static bool alarm_in(long long nanoseconds)
{
    const long long microseconds = (nanoseconds + 999) / 1000;
    itimerval wait{};
    wait.it_value.tv_sec = static_cast<time_t>(microseconds / 1'000'000);
    wait.it_value.tv_usec = static_cast<suseconds_t>(microseconds % 1'000'000);
    return setitimer(ITIMER_REAL, &wait, nullptr) == 0;
}

// Waits for the lock in a blocking flock, so that the system hands it on
// as soon as it is let go, in the order that runs asked: none is left
// polling while later ones take it. An alarm, which restarts nothing and
// which the run unblocks whatever its parent blocked, ends the wait at the
// deadline; a stop ends it too. False with errno set: EWOULDBLOCK where the
// deadline came first, EINTR for a stop.
static bool locked_in_turn(int fd, int operation, Deadline &deadline)
{
    struct sigaction alarm_action {};
    struct sigaction before {};
    alarm_action.sa_handler = cut_wait;
    (void)sigemptyset(&alarm_action.sa_mask);
    sigset_t alarm_only{};
    sigset_t mask_before{};
    (void)sigemptyset(&alarm_only);
    (void)sigaddset(&alarm_only, SIGALRM);
    if (sigaction(SIGALRM, &alarm_action, &before) != 0 ||
        sigprocmask(SIG_UNBLOCK, &alarm_only, &mask_before) != 0)
        return false;
    bool locked = false;
    errno = EWOULDBLOCK;
    for (long long left = 0; !locked && (left = deadline.left()) > 0 && alarm_in(left);) {
        locked = flock(fd, operation) == 0;
        if (!locked && (errno != EINTR || stop_to_honour() != 0))
            break;
        errno = EWOULDBLOCK;
    }
    const int error = errno;
    const itimerval stopped{};
    (void)setitimer(ITIMER_REAL, &stopped, nullptr);
    (void)sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    (void)sigaction(SIGALRM, &before, nullptr);
    errno = error;
    return locked;
}

// Locks `fd` for `hold`: at once where it is free, else in turn until the
// deadline.
static bool locked(int fd, Hold hold, Deadline &deadline)
{
    const int operation = hold == Hold::exclusive ? LOCK_EX : LOCK_SH;
    if (flock(fd, operation | LOCK_NB) == 0)
        return true;
    return errno == EWOULDBLOCK && locked_in_turn(fd, operation, deadline);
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
        // Made open to every user that may enter the folder, whatever the
        // umask, so that no run finds it shut while it is new; and again
        // past a default access list, which a umask does not touch.
        const mode_t umask_before = umask(0);
        int file = openat(folder, hold_file_name, O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        const int made_error = errno;
        (void)umask(umask_before);
        errno = made_error;
        if (file >= 0) {
            (void)fchmod(file, 0666);
            return kept_descriptor(file);
        }
        const int not_made = errno;
        if (not_made != EEXIST && not_made != EACCES && not_made != EROFS)
            return -1;
        file = openat(folder, hold_file_name, O_RDWR | flags);
        // Locally a file read alone takes any lock: the folder's file system
        // is read alone, or one that kept the right to write made the file.
        if (file < 0 && (errno == EACCES || errno == EROFS))
            file = openat(folder, hold_file_name, O_RDONLY | flags);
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
    return fstatat(folder, hold_file_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes the hold file `file` from `folder`, where no other run holds it
// and it is still the empty file that the folder names, as a user's own
// file of that name may not be; then lets go of it.
static void let_go_of_hold_file(int folder, int file)
{
    struct stat opened {};
    // Not all checks that share the file have let go where it cannot be
    // held alone; the last of them removes it.
    if (flock(file, LOCK_EX | LOCK_NB) == 0 && fstat(file, &opened) == 0 && opened.st_size == 0 &&
        names_hold_file(folder, opened))
        (void)unlinkat(folder, hold_file_name, 0);
    (void)close(file);
}

// The hold file that the run holds now, and its folder, for a stop to let
// go of.
static int stop_folder = -1;
static int stop_file = -1;

static void let_go_at_stop()
{
    if (stop_file >= 0)
        let_go_of_hold_file(stop_folder, stop_file);
    stop_file = -1;
}

// Whether a user other than this one may remove the hold file `opened`
// from the folder `held` while this run holds it: in a sticky folder, where
// a user removes only what is that user's or the folder's, its owner, who
// is neither this user nor the folder's owner.
static bool another_may_remove(const struct stat &held, const struct stat &opened)
{
    return (held.st_mode & S_ISVTX) != 0 && opened.st_uid != geteuid() &&
           opened.st_uid != held.st_uid;
}

// What the hold file of another user, who may remove it (see
// another_may_remove()), is called where it stands in the run's way.
static const char another_users_file[] = "a file of another user, who may remove it";

// How long the run that makes a hold file may take to lock it: a hold file
// of another user that no run holds is new, and may be about to be locked
// by the run that made it, only that long after it was made.
constexpr long long making_nanoseconds = 1'000'000'000;

static bool made_lately(const struct stat &file)
{
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    const long long age =
        (now.tv_sec - file.st_ctim.tv_sec) * 1'000'000'000LL + (now.tv_nsec - file.st_ctim.tv_nsec);
    return age > -making_nanoseconds && age < making_nanoseconds;
}

// Waits in turn until no run holds the hold file `file` of another user,
// who may remove it from `folder`, so that the run of its owner lets go of
// it and removes it. False where the run may try again: the file is gone,
// and the run makes its own; or it is new, and its maker may lock it yet,
// for which the run pauses. True where the run gives up, with errno set:
// where the file still stands there and nobody's run holds it,
// `in_the_way` says so.
static bool another_users_file_left(int file, const struct stat &opened, int folder,
                                    Deadline &deadline, const char *&in_the_way)
{
    const bool was_locked = locked(file, Hold::exclusive, deadline);
    const int error = errno;
    struct stat now {};
    const bool named = was_locked && names_hold_file(folder, opened);
    const bool is_new = named && fstat(file, &now) == 0 && made_lately(now);
    // Not the run's own, so never removed by it.
    (void)close(file);
    if (!was_locked) {
        errno = error;
        return true;
    }
    if (!named)
        return false;
    if (is_new && deadline.left() > 0) {
        const timespec pause{0, 2'000'000};
        (void)nanosleep(&pause, nullptr);
        return false;
    }
    in_the_way = another_users_file;
    errno = EEXIST;
    return true;
}

// Takes the hold file in `folder`, of identity `held`, locked for `hold`;
// its descriptor, or -1 with errno set: EWOULDBLOCK where another holds it
// still at the deadline, EEXIST where something else stands at its name,
// which `in_the_way` then names where the name cannot tell it. Only the file
// that the folder names once it is locked holds it: a run that let go of it
// meanwhile removed it, and the next makes another. A file that another
// user may remove is never held, as its removal would let a run in beside
// this one.
static int taken_hold_file(int folder, const struct stat &held, Hold hold, Deadline &deadline,
                           const char *&in_the_way)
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
        if (another_may_remove(held, opened)) {
            if (another_users_file_left(file, opened, folder, deadline, in_the_way))
                return -1;
            continue;
        }
        if (!locked(file, hold, deadline)) {
            const int error = errno;
            let_go_of_hold_file(folder, file);
            errno = error;
            return -1;
        }
        if (names_hold_file(folder, opened)) {
            stop_folder = folder;
            stop_file = file;
            undo_at_stop(let_go_at_stop);
            return file;
        }
        (void)close(file);
        if (deadline.left() <= 0) {
            errno = EWOULDBLOCK;
            return -1;
        }
    }
}

// What stands at the hold file's name in `folder` that the run could not
// lock, its opening having failed with `error`: null where nothing does,
// or it is the file that runs lock, as another may be making it.
static const char *in_the_way_of_hold_file(int folder, int error)
{
    struct stat found {};
    if (error == EWOULDBLOCK || error == EINTR || error == EROFS ||
        fstatat(folder, hold_file_name, &found, AT_SYMLINK_NOFOLLOW) != 0)
        return nullptr;
    if (S_ISLNK(found.st_mode))
        return "a symbolic link";
    if (S_ISDIR(found.st_mode))
        return "a folder";
    if (S_ISFIFO(found.st_mode))
        return "a FIFO";
    if (!S_ISREG(found.st_mode))
        return "not a regular file";
    return error == EACCES || error == EPERM ? "a file that this user may not open" : nullptr;
}

// The folder's descriptor: one to read, which may be locked, or else one
// that may only search it; -1 with errno set where neither can be had.
static int opened_folder(const char *path, bool &readable)
{
    const int folder = kept_descriptor(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    readable = folder >= 0;
#ifdef O_PATH
    if (!readable && errno == EACCES)
        return kept_descriptor(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    return folder;
}

// How a hold that failed with errno is told.
static FolderHold failed_hold()
{
    if (errno == EWOULDBLOCK)
        return FolderHold::held_by_another;
    return errno == EINTR ? FolderHold::stopped : FolderHold::not_held;
}

HeldFolder held_folder(Hold hold, const char *path)
{
    HeldFolder held;
    bool readable = false;
    const int folder = opened_folder(path, readable);
    held.kept[0] = folder;
    struct stat identity {};
    if (folder < 0 || fstat(folder, &identity) != 0) {
        let_go(held);
        return held;
    }
    const bool on_network = on_network_file_system(folder, identity);
    const bool needs_file =
        !readable || searched_unread(identity.st_mode) || has_access_list(path) || on_network;
    Deadline deadline;
    // The folder first and then the file, in every run, so that no two runs
    // wait for each other. Some network file systems have no locks.
    if (readable && !locked(folder, hold, deadline)) {
        held.hold = failed_hold();
        let_go(held);
        return held;
    }
    if (needs_file) {
        // A stop waits until the run has let go of the file, and removed it
        // where it is the last to hold it.
        catch_stops();
        hold_off_stops(true);
        const char *in_the_way = nullptr;
        held.kept[1] = taken_hold_file(folder, identity, hold, deadline, in_the_way);
        const int error = errno;
        if (held.kept[1] < 0)
            held.in_the_way =
                in_the_way != nullptr ? in_the_way : in_the_way_of_hold_file(folder, error);
        // No run may write into a folder of a file system read alone. Where
        // something stands at the file's name, every run that can go on
        // holds the folder itself, as this one does, on this machine: one
        // that cannot must lock the file, and does not go on.
        const bool folder_holds = held.in_the_way != nullptr && readable && !on_network;
        if (held.kept[1] < 0 && error != EROFS && !folder_holds) {
            errno = error;
            held.hold =
                held.in_the_way != nullptr ? FolderHold::hold_file_in_the_way : failed_hold();
            let_go(held);
            return held;
        }
    }
    held.hold = FolderHold::held;
    return held;
}

// Reads a number in base `base` at `*at`, moving past it.
static unsigned long long number_at(const char *&at, const char *end, int base)
{
    unsigned long long value = 0;
    for (; at < end; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
        if (digit >= base)
            break;
        value =
            value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
    }
    return value;
}

#ifdef __linux__
// The process that holds the lock of one line of /proc/locks, where it
// locks the file `locked`; 0 where it does not. A line reads
// "1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF"; a waiter's has "->"
// after the number, and is no holder.
static unsigned long long locking_process(std::string_view line, const struct stat &locked)
{
    const std::size_t kind = line.find("FLOCK");
    if (kind == std::string_view::npos || line.find("->") != std::string_view::npos)
        return 0;
    const char *at = line.data() + kind;
    const char *const end = line.data() + line.size();
    // Past the kind, the advisory word and the mode.
    for (int field = 0; field < 3; ++field) {
        while (at < end && *at != ' ')
            ++at;
        while (at < end && *at == ' ')
            ++at;
    }
    const unsigned long long process = number_at(at, end, 10);
    const unsigned long long device_major = number_at(++at, end, 16);
    const unsigned long long device_minor = number_at(++at, end, 16);
    const unsigned long long inode = number_at(++at, end, 10);
    const bool same = device_major == major(locked.st_dev) &&
                      device_minor == minor(locked.st_dev) && inode == locked.st_ino;
    return same ? process : 0;
}

// The process that locks the file `locked`, from /proc/locks, read line by
// line however long it is; 0 where none does.
static unsigned long long locking_process(const struct stat &locked)
{
    const int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char bytes[4096];
    std::size_t held = 0;
    unsigned long long process = 0;
    for (ssize_t got = 0;
         process == 0 && (got = read(fd, bytes + held, sizeof bytes - held)) > 0;) {
        const std::string_view text(bytes, held + static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (std::size_t end = 0;
             process == 0 && (end = text.find('\n', start)) != std::string_view::npos;
             start = end + 1)
            process = locking_process(std::string_view(bytes + start, end - start), locked);
        // A line longer than the buffer is no line of a lock.
        held = start == 0 && text.size() == sizeof bytes ? 0 : text.size() - start;
        std::memmove(bytes, bytes + start, held);
    }
    (void)close(fd);
    return process;
}

// The name of the process, from /proc/PID/comm, into `name`.
static void process_name(unsigned long long process, char (&name)[sizeof FolderHolder::name])
{
    char comm[sizeof "/proc/18446744073709551615/comm"];
    (void)std::snprintf(comm, sizeof comm, "/proc/%llu/comm", process);
    const int fd = open(comm, O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, name, sizeof name - 1) : 0;
    if (fd >= 0)
        (void)close(fd);
    std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (length > 0 && name[length - 1] == '\n')
        --length;
    name[length] = '\0';
    if (length == 0)
        (void)std::snprintf(name, sizeof name, "whose name is not known");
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
    if (process == 0 && search >= 0 &&
        fstatat(search, hold_file_name, &file, AT_SYMLINK_NOFOLLOW) == 0)
        process = locking_process(file);
    if (search >= 0)
        (void)close(search);
    if (process == 0)
        return false;
    holder.process = static_cast<long long>(process);
    process_name(process, holder.name);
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
        let_go_of_hold_file(static_cast<int>(folder.kept[0]), static_cast<int>(folder.kept[1]));
        folder.kept[1] = -1;
        stop_file = -1;
        undo_at_stop(nullptr);
    }
    hold_off_stops(false);
    if (folder.kept[0] >= 0)
        (void)close(static_cast<int>(folder.kept[0]));
    folder.kept[0] = -1;
    errno = error;
}
