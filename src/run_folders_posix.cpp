// The folders of a setter's runs on POSIX systems. A batch folder is named
// "gradegen-run-XXXXXX" and locked (flock) while its batch goes on; one
// that nobody holds, made more than a few seconds ago, was left by a
// gradegen that was killed, and is removed by the next batch.
#include "run_folders_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr char batch_prefix[] = "gradegen-run-";
// A new folder is locked at once; this leaves room for a slow machine,
// counted in whole seconds.
constexpr time_t youngest_left_folder_s = 2;

bool left_done = false;

const char *batches_base()
{
    const char *const base = std::getenv("TMPDIR");
    return base != nullptr && *base == '/' ? base : "/tmp";
}

// What happened to one entry of a folder being emptied.
enum class Step { removed, entered, failed };

// Removes entry `name` of the open folder `fd`, or enters it where it is a
// folder that is not empty: `fd` is then the entry's.
Step removed_or_entered(int &fd, const char *name)
{
    if (unlinkat(fd, name, 0) == 0 || errno == ENOENT)
        return Step::removed;
    if (errno == EACCES && fchmod(fd, S_IRWXU) == 0 && unlinkat(fd, name, 0) == 0)
        return Step::removed;
    if (errno != EISDIR && errno != EPERM)
        return Step::failed;
    if (unlinkat(fd, name, AT_REMOVEDIR) == 0)
        return Step::removed;
    if (errno != ENOTEMPTY && errno != EEXIST && errno != EACCES)
        return Step::failed;
    (void)fchmodat(fd, name, S_IRWXU, 0);
    const int inner = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return Step::failed;
    (void)close(fd);
    fd = inner;
    return Step::entered;
}

// Empties the open folder `fd` (Step::removed), or enters the first folder
// in it that is not empty (Step::entered); Step::failed, with errno set,
// where an entry cannot be removed.
Step emptied_or_entered(int &fd)
{
    const int listed = dup(fd);
    DIR *const folder = listed < 0 ? nullptr : fdopendir(listed);
    if (folder == nullptr) {
        if (listed >= 0)
            (void)close(listed);
        return Step::failed;
    }
    Step step = Step::removed;
    errno = 0;
    while (const dirent *entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if ((step = removed_or_entered(fd, entry->d_name)) != Step::removed)
            break;
    }
    const int error = errno;
    (void)closedir(folder);
    errno = error;
    return step;
}

} // namespace

bool removed_tree(int parent, const char *name)
{
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
        return true;
    if (errno == ENOTDIR)
        return unlinkat(parent, name, 0) == 0;
    (void)fchmodat(parent, name, S_IRWXU, 0);
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Down one folder at a time, and back up by "..": no path, and no
    // recursion, so that no depth is too deep.
    std::size_t depth = 0;
    for (;;) {
        const Step step = emptied_or_entered(fd);
        if (step == Step::failed) {
            const int error = errno;
            (void)close(fd);
            errno = error;
            return false;
        }
        if (step == Step::entered) {
            ++depth;
            continue;
        }
        if (depth == 0)
            break;
        const int outer = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        (void)close(fd);
        if (outer < 0)
            return false;
        fd = outer;
        --depth;
    }
    (void)close(fd);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void remove_left_batches()
{
    if (left_done)
        return;
    left_done = true;
    DIR *const base = opendir(batches_base());
    if (base == nullptr)
        return;
    const time_t now = std::time(nullptr);
    while (const dirent *entry = readdir(base)) {
        if (std::strncmp(entry->d_name, batch_prefix, sizeof batch_prefix - 1) != 0)
            continue;
        const int fd =
            openat(dirfd(base), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat made {};
        if (fd < 0)
            continue;
        if (fstat(fd, &made) == 0 && made.st_uid == geteuid() &&
            now - made.st_ctime > youngest_left_folder_s && flock(fd, LOCK_EX | LOCK_NB) == 0)
            (void)removed_tree(dirfd(base), entry->d_name);
        (void)close(fd);
    }
    (void)closedir(base);
}

bool made_batch_folder(BatchFolder &folder)
{
    (void)std::snprintf(folder.path, sizeof folder.path, "%s/%sXXXXXX", batches_base(),
                        batch_prefix);
    if (mkdtemp(folder.path) == nullptr)
        return false;
    folder.fd = open(folder.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd >= 0 && flock(folder.fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    const int error = errno;
    if (folder.fd >= 0)
        (void)close(folder.fd);
    folder.fd = -1;
    (void)rmdir(folder.path);
    errno = error;
    return false;
}
