// The platform's part of gradegen on POSIX systems.
#include "platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

void clear_error()
{
    errno = 0;
}

const char *failure_reason()
{
    return std::strerror(errno);
}

const bool messages_are_utf8 = true;

const char *word_for_message(char **argv, int word, std::size_t start)
{
    return argv[word] + start;
}

bool entered_folder(char **argv, int word, std::size_t start)
{
    return chdir(argv[word] + start) == 0;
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

// Opens `name` with `flags` only where it is a regular file. What the name
// leads to is judged before it is opened, so that a device is never opened
// at all; and again after, should the name have changed in between. A FIFO
// then fails the opening rather than make the run wait for a writer or a
// reader, and a terminal is never adopted as the controlling one.
static int opened_regular_file(const char *name, int flags, struct stat &status,
                               const char *&why_not)
{
    if (stat(name, &status) == 0 && (why_not = not_a_regular_file(status)) != nullptr)
        return -1;
    clear_error();
    const int fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        why_not = failure_reason();
        return -1;
    }
    clear_error();
    if (fstat(fd, &status) != 0)
        why_not = failure_reason();
    else
        why_not = not_a_regular_file(status);
    if (why_not != nullptr) {
        (void)close(fd);
        return -1;
    }
    return fd;
}

int opened_data_file(const char *name, FileIdentity &identity, const char *&why_not)
{
    struct stat status {};
    const int fd = opened_regular_file(name, O_WRONLY | O_CREAT, status, why_not);
    if (fd >= 0)
        identity = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
    return fd;
}

int opened_for_reading(const char *name, const char *&why_not)
{
    struct stat status {};
    return opened_regular_file(name, O_RDONLY, status, why_not);
}

const char missing_files_hint[] =
    "none of the ten files is here; cp DIR/* and zip * leave out names that "
    "begin with a full stop: copy a whole folder with cp -a DIR/. DEST/";

bool emptied(int fd)
{
    return ftruncate(fd, 0) == 0;
}

bool held_folder(Hold hold)
{
    // A lock on the folder itself adds no file to it. The descriptor stays
    // open, above the standard three that the writer re-points, until the
    // run ends.
    const int opened = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return true;
    const int folder = fcntl(opened, F_DUPFD_CLOEXEC, 3);
    (void)close(opened);
    if (folder < 0)
        return true;
    const int operation = (hold == Hold::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const timespec pause = {0, 10'000'000};
    for (int tries = 0; tries < folder_wait_seconds * 100; ++tries) {
        if (flock(folder, operation) == 0)
            return true;
        // Some network file systems have no locks: the run goes on unheld.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        (void)nanosleep(&pause, nullptr);
    }
    return flock(folder, operation) == 0;
}

void let_file_size_limit_fail_writes()
{
    // Past the limit a write then fails with EFBIG, which is reported as any
    // failed write is.
    (void)std::signal(SIGXFSZ, SIG_IGN);
}
