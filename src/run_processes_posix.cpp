// What gradegen learns of its runs' processes, from Linux's /proc, and the
// end of those that left their run. Elsewhere nothing is learned while a
// run goes on, and only a run's group ends with it.
#include "run_processes_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the start of a small file of /proc into `text`, ended by a NUL;
// its length, or -1.
ssize_t read_small(const char *path, char *text, std::size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t length = 0;
    while (static_cast<std::size_t>(length) + 1 < size) {
        const ssize_t got = read(fd, text + length, size - 1 - static_cast<std::size_t>(length));
        if (got <= 0)
            break;
        length += got;
    }
    (void)close(fd);
    text[length] = '\0';
    return length;
}

// Whether the process's folder is in one of the live runs' folders.
bool in_live_folder(pid_t pid, const LiveRuns &live)
{
    char link[64];
    char folder[4200];
    (void)std::snprintf(link, sizeof link, "/proc/%d/cwd", static_cast<int>(pid));
    const ssize_t length = readlink(link, folder, sizeof folder - 1);
    if (length <= 0)
        return false;
    folder[length] = '\0';
    for (std::size_t k = 0; k < live.count; ++k) {
        const std::size_t prefix = std::strlen(live.folders[k]);
        if (std::strncmp(folder, live.folders[k], prefix) == 0 &&
            (folder[prefix] == '\0' || folder[prefix] == '/'))
            return true;
    }
    return false;
}

bool is_leader(pid_t pid, const LiveRuns &live)
{
    for (std::size_t k = 0; k < live.count; ++k)
        if (live.leaders[k] == pid)
            return true;
    return false;
}

// Kills a child, and its group where it leads one, and reaps it.
void kill_child(pid_t pid)
{
    (void)kill(-pid, SIGKILL);
    (void)kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

void adopt_runs_descendants()
{
#ifdef __linux__
    (void)prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
}

bool process_use(pid_t pid, ProcessUse &use)
{
#ifdef __linux__
    char path[64];
    char text[1024];
    (void)std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    if (read_small(path, text, sizeof text) <= 0)
        return false;
    // The fields after the name, which ends at the last ')', from the 3rd
    // (the state): utime is the 14th, stime the 15th, rss the 24th.
    const char *field = std::strrchr(text, ')');
    unsigned long long values[22] = {};
    for (std::size_t k = 0; field != nullptr && k < 22; ++k) {
        field = std::strchr(field + 1, ' ');
        if (field != nullptr)
            values[k] = std::strtoull(field + 1, nullptr, 10);
    }
    if (field == nullptr)
        return false;
    const auto ticks = static_cast<unsigned long long>(sysconf(_SC_CLK_TCK));
    const auto page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    use.processor_ms = static_cast<std::uint32_t>((values[11] + values[12]) * 1000 / ticks);
    use.resident = values[21] * page;
    return true;
#else
    (void)pid;
    (void)use;
    return false;
#endif
}

std::size_t end_escaped(const LiveRuns &live)
{
#ifdef __linux__
    char path[64];
    char text[16384];
    (void)std::snprintf(path, sizeof path, "/proc/self/task/%d/children",
                        static_cast<int>(getpid()));
    if (read_small(path, text, sizeof text) <= 0)
        return 0;
    std::size_t killed = 0;
    for (char *next = text; *next != '\0';) {
        char *end = nullptr;
        const long pid = std::strtol(next, &end, 10);
        if (end == next)
            break;
        next = end;
        const auto child = static_cast<pid_t>(pid);
        if (is_leader(child, live) || in_live_folder(child, live))
            continue;
        kill_child(child);
        ++killed;
    }
    return killed;
#else
    (void)live;
    return 0;
#endif
}
