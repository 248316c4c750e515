// Runs of a setter's program on POSIX systems. Each run is a child in a
// process group of its own, so that its children end with it; the runs are
// watched by one loop, which a pipe that the SIGCHLD handler writes wakes
// when a child ends.
#include "jobs.h"

#include "stops.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::size_t most_slots = 64;

// A run in progress: its child, its pipes and its folder.
struct Slot {
    pid_t pid = 0;
    std::size_t job = 0;
    int output = -1;
    int errors = -1;
    bool exited = false;
    int status = 0;
    // The most memory that it held, in KiB.
    long peak_kib = 0;
    JobEnd::How killed_for = JobEnd::How::printed;
    std::int64_t deadline_ms = 0;
    // Whether its folder is there, and when it was made.
    bool folder_made = false;
    timespec folder_changed{};
};

// The folder that holds the runs' folders, and the pipe that wakes the
// loop.
struct Room {
    char path[4096] = {};
    int fd = -1;
    Slot slots[most_slots];
    std::size_t slot_count = 0;
};

int woken_pipe[2] = {-1, -1};

// What a child needs until it execs, and where it leaves why it could not:
// one for each slot, kept apart from the slot's other state, as the child
// reads it while the parent goes on. Set before each start, so left
// uninitialised here, which costs nothing at startup.
struct RunStart {
    const char *program;
    int input;
    int output;
    int errors;
    char folder[4200];
    volatile int start_error;
    alignas(16) char child_stack[32768];
};
RunStart run_starts[most_slots];

// The signals whose handling is not the default while runs start, which
// each run sets back: noted once, in the parent, so that the child makes
// only the calls that it needs.
struct ChangedSignals {
    int numbers[NSIG] = {};
    std::size_t count = 0;
};
ChangedSignals room_signals;

ChangedSignals changed_signals()
{
    ChangedSignals changed;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now {};
        if (signal != SIGKILL && signal != SIGSTOP && sigaction(signal, nullptr, &now) == 0 &&
            now.sa_handler != SIG_DFL)
            changed.numbers[changed.count++] = signal;
    }
    return changed;
}

extern "C" void note_child_end(int /*signal*/)
{
    const int saved = errno;
    const char byte = 0;
    (void)!write(woken_pipe[1], &byte, 1);
    errno = saved;
}

// Whether a progress line is on the terminal now.
bool progress_shown = false;

std::int64_t now_ms()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// The path of slot k's folder, or of its input with `suffix` ".in".
void slot_path(const Room &room, std::size_t k, const char *suffix, char (&path)[4200])
{
    (void)std::snprintf(path, sizeof path, "%s/%zu%s", room.path, k, suffix);
}

// Removes what a program left in its folder, and the folder: a folder that
// the program made unreadable is made readable first, and links are
// removed, never followed.
bool removed_tree(int parent, const char *name, int depth)
{
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0 || unlinkat(parent, name, 0) == 0 ||
        errno == ENOENT)
        return true;
    if (depth > 64)
        return false;
    (void)fchmodat(parent, name, S_IRWXU, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *const folder = fdopendir(fd);
    if (folder == nullptr) {
        (void)close(fd);
        return false;
    }
    bool removed = true;
    while (const dirent *entry = readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            removed = removed_tree(dirfd(folder), entry->d_name, depth + 1) && removed;
    (void)closedir(folder);
    return unlinkat(parent, name, AT_REMOVEDIR) == 0 && removed;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the resource, then its bound.
void set_limit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    (void)setrlimit(resource, &limit);
}

// In the child, which shares the parent's memory until it execs: becomes
// the run, making only system calls, or leaves why it cannot in
// `start_error` and ends with status 127.
[[noreturn]] void become_run(RunStart &start)
{
    // A signal that gradegen takes or ignores, or was started ignoring
    // (SIGXFSZ, a SIGHUP of nohup), is the program's own again; exec leaves
    // the others at their defaults.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (std::size_t k = 0; k < room_signals.count; ++k)
        (void)sigaction(room_signals.numbers[k], &plain, nullptr);
    (void)setpgid(0, 0);
    if (dup2(start.input, 0) < 0 || dup2(start.output, 1) < 0 || dup2(start.errors, 2) < 0 ||
        chdir(start.folder) != 0) {
        start.start_error = errno;
        _exit(127);
    }
    set_limit(RLIMIT_AS, memory_bound);
    set_limit(RLIMIT_CORE, 0);
    sigset_t none{};
    (void)sigemptyset(&none);
    (void)sigprocmask(SIG_SETMASK, &none, nullptr);
    char *const words[] = {const_cast<char *>(start.program), nullptr};
    (void)execve(start.program, words, environ);
    start.start_error = errno;
    _exit(127);
}

// Writes the job's input where slot k's run reads it, over the last run's,
// and opens it read-only; -1 where it cannot.
int input_of(const Room &room, std::size_t k, const Job &job)
{
    char name[32];
    (void)std::snprintf(name, sizeof name, "%zu.in", k);
    const int fd = openat(room.fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    const bool written =
        write(fd, job.input.data(), job.input.size()) == static_cast<ssize_t>(job.input.size());
    (void)close(fd);
    return written ? openat(room.fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
}

// Makes slot k's folder, where the last run did not leave it as it was
// made; false where it cannot.
bool made_folder(Room &room, std::size_t k)
{
    Slot &slot = room.slots[k];
    if (slot.folder_made)
        return true;
    char name[32];
    (void)std::snprintf(name, sizeof name, "%zu", k);
    struct stat made {};
    if (mkdirat(room.fd, name, S_IRWXU) != 0 ||
        fstatat(room.fd, name, &made, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    slot.folder_made = true;
    slot.folder_changed = made.st_ctim;
    return true;
}

void close_pipe(int &fd)
{
    if (fd >= 0)
        (void)close(fd);
    fd = -1;
}

// AddressSanitizer takes a stack of the child's own for a fault, so a build
// with it waits for each exec, as under an emulator (below).
#if defined(__SANITIZE_ADDRESS__)
#define CHILD_STACK_OF_ITS_OWN 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHILD_STACK_OF_ITS_OWN 0
#endif
#endif
#if !defined(CHILD_STACK_OF_ITS_OWN) && defined(__linux__)
#define CHILD_STACK_OF_ITS_OWN 1
#elif !defined(CHILD_STACK_OF_ITS_OWN)
#define CHILD_STACK_OF_ITS_OWN 0
#endif

#if CHILD_STACK_OF_ITS_OWN
extern "C" int run_child(void *start)
{
    become_run(*static_cast<RunStart *>(start));
}
#endif

// Starts a child that becomes the run, with every signal blocked until it
// has left the parent's handlers behind.
pid_t spawned(RunStart &start)
{
    sigset_t all{};
    sigset_t before{};
    (void)sigfillset(&all);
    (void)sigprocmask(SIG_SETMASK, &all, &before);
    pid_t pid = -1;
#if CHILD_STACK_OF_ITS_OWN
    // The child borrows the parent's memory, on a stack of its own, until it
    // execs, and the parent goes on at once: starts are the most of a short
    // run's cost, and so they overlap. Under an emulator that cannot share
    // memory so, the parent waits for each exec.
    pid =
        clone(run_child, start.child_stack + sizeof start.child_stack, CLONE_VM | SIGCHLD, &start);
    if (pid < 0 && errno == EINVAL)
#endif
        if ((pid = vfork()) == 0)
            become_run(start);
    (void)sigprocmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

// Starts job `job` in slot k; false, with `error` set, where it cannot.
bool started(Room &room, std::size_t k, const Job &job, std::uint32_t time_limit_ms, int &error)
{
    Slot &slot = room.slots[k];
    RunStart &start = run_starts[k];
    slot_path(room, k, "", start.folder);
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // The child reads `start` until it execs, so it is left as it is; the
    // parent's own copies of the ends are closed.
    int input = made_folder(room, k) ? input_of(room, k, job) : -1;
    pid_t pid = -1;
    if (input >= 0 && pipe2(output, O_CLOEXEC) == 0 && pipe2(errors, O_CLOEXEC) == 0) {
        start.program = job.program;
        start.input = input;
        start.output = output[1];
        start.errors = errors[1];
        start.start_error = 0;
        pid = spawned(start);
    }
    error = errno;
    close_pipe(output[1]);
    close_pipe(errors[1]);
    close_pipe(input);
    const bool folder_made = slot.folder_made;
    const timespec folder_changed = slot.folder_changed;
    slot = Slot{};
    slot.folder_made = folder_made;
    slot.folder_changed = folder_changed;
    slot.output = output[0];
    slot.errors = errors[0];
    slot.deadline_ms = now_ms() + time_limit_ms;
    if (pid > 0) {
        slot.pid = pid;
        return true;
    }
    close_pipe(slot.output);
    close_pipe(slot.errors);
    return false;
}

// Leaves slot k's folder for the next run where its run changed nothing
// there, as the folder's change time tells; otherwise removes it, with
// whatever the run left in it.
void cleaned(Room &room, std::size_t k)
{
    Slot &slot = room.slots[k];
    char name[32];
    (void)std::snprintf(name, sizeof name, "%zu", k);
    struct stat now {};
    if (slot.folder_made && fstatat(room.fd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(now.st_mode) && now.st_ctim.tv_sec == slot.folder_changed.tv_sec &&
        now.st_ctim.tv_nsec == slot.folder_changed.tv_nsec)
        return;
    (void)removed_tree(room.fd, name, 0);
    slot.folder_made = false;
}

// Waits for the run's leader, and notes how it ended and the memory that
// it held.
void reap(Slot &slot)
{
    rusage usage{};
    while (wait4(slot.pid, &slot.status, 0, &usage) < 0 && errno == EINTR) {
    }
    slot.peak_kib = usage.ru_maxrss;
    slot.exited = true;
}

// Kills the run's group, its children with it, once its leader is known to
// have ended or to be killed, and waits for the leader.
void kill_run(Slot &slot, JobEnd::How why)
{
    if (slot.pid == 0)
        return;
    if (!slot.exited)
        slot.killed_for = why;
    (void)kill(-slot.pid, SIGKILL);
    if (!slot.exited) {
        reap(slot);
    }
}

// Notes the runs whose leader has ended: their groups are killed then, so
// that a child that outlives the program ends too, and the pipe that it
// holds reaches its end.
void note_ended(Room &room)
{
    for (std::size_t k = 0; k < room.slot_count; ++k) {
        Slot &slot = room.slots[k];
        if (slot.pid == 0 || slot.exited)
            continue;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(slot.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == slot.pid) {
            (void)kill(-slot.pid, SIGKILL);
            reap(slot);
        }
    }
}

void read_output(Slot &slot, JobEnd &end)
{
    // Kept off the stack, which a message's few bytes are meant to fit.
    static char bytes[65536];
    const ssize_t length = read(slot.output, bytes, sizeof bytes);
    if (length < 0 && errno == EINTR)
        return;
    if (length <= 0) {
        close_pipe(slot.output);
        return;
    }
    take_output(end.output, bytes, static_cast<std::size_t>(length));
    if (end.output.bytes > output_bound) {
        kill_run(slot, JobEnd::How::output_bound);
        close_pipe(slot.output);
    }
}

// Keeps the start of what the run writes on its standard error, and reads
// the rest to its end.
void read_errors(Slot &slot, JobEnd &end)
{
    char bytes[512];
    const ssize_t length = read(slot.errors, bytes, sizeof bytes);
    if (length < 0 && errno == EINTR)
        return;
    if (length <= 0)
        close_pipe(slot.errors);
    else
        take_errors(end, bytes, static_cast<std::size_t>(length));
}

JobEnd::How how_it_ended(const Slot &slot, std::uint32_t &code)
{
    if (slot.killed_for != JobEnd::How::printed)
        return slot.killed_for;
    if (WIFSIGNALED(slot.status)) {
        code = static_cast<std::uint32_t>(WTERMSIG(slot.status));
        return JobEnd::How::signal;
    }
    code = static_cast<std::uint32_t>(WEXITSTATUS(slot.status));
    return code == 0 ? JobEnd::How::printed : JobEnd::How::exit_status;
}

// Ends slot k's run where it is over: its leader ended and its pipes are at
// their end; or its time is up.
bool finished(Room &room, std::size_t k, JobEnd &end)
{
    Slot &slot = room.slots[k];
    if (now_ms() >= slot.deadline_ms) {
        // Past its time, or a child that left the group holds its pipes.
        kill_run(slot, JobEnd::How::time_limit);
        close_pipe(slot.output);
        close_pipe(slot.errors);
    }
    if (!slot.exited || slot.output >= 0 || slot.errors >= 0)
        return false;
    end.how = how_it_ended(slot, end.code);
    end.peak_memory = static_cast<std::uint64_t>(slot.peak_kib) * 1024;
    // A child that could not become the program left why.
    const int start_error = run_starts[k].start_error;
    if (end.how == JobEnd::How::exit_status && end.code == 127 && start_error != 0) {
        end.how = JobEnd::How::not_started;
        end.code = static_cast<std::uint32_t>(start_error);
    }
    cleaned(room, k);
    slot.pid = 0;
    return true;
}

// How long the loop may wait: until the first deadline, and never long, so
// that a stop is seen soon.
int wait_ms(const Room &room)
{
    std::int64_t wait = 100;
    const std::int64_t now = now_ms();
    for (std::size_t k = 0; k < room.slot_count; ++k)
        if (room.slots[k].pid != 0)
            wait = std::min(wait, std::max<std::int64_t>(0, room.slots[k].deadline_ms - now));
    return static_cast<int>(wait);
}

// Waits for what the runs print, or end, and takes it.
void watch(Room &room, JobEnd ends[])
{
    pollfd wanted[1 + 2 * most_slots];
    Slot *owner[1 + 2 * most_slots] = {};
    nfds_t count = 0;
    wanted[count++] = {woken_pipe[0], POLLIN, 0};
    for (std::size_t k = 0; k < room.slot_count; ++k)
        for (const int pipe : {room.slots[k].output, room.slots[k].errors})
            if (room.slots[k].pid != 0 && pipe >= 0) {
                owner[count] = &room.slots[k];
                wanted[count++] = {pipe, POLLIN, 0};
            }
    if (poll(wanted, count, wait_ms(room)) <= 0)
        return;
    char drained[64];
    if ((wanted[0].revents & POLLIN) != 0)
        (void)!read(woken_pipe[0], drained, sizeof drained);
    for (nfds_t i = 1; i < count; ++i) {
        Slot &slot = *owner[i];
        if (wanted[i].revents == 0)
            continue;
        if (wanted[i].fd == slot.output)
            read_output(slot, ends[slot.job]);
        else if (wanted[i].fd == slot.errors)
            read_errors(slot, ends[slot.job]);
    }
}

// Kills every run and removes the runs' folder, as a stop ends gradegen.
void give_up(Room &room)
{
    for (std::size_t k = 0; k < room.slot_count; ++k) {
        kill_run(room.slots[k], JobEnd::How::time_limit);
        close_pipe(room.slots[k].output);
        close_pipe(room.slots[k].errors);
    }
    (void)removed_tree(AT_FDCWD, room.path, 0);
}

Room *room_to_undo = nullptr;

void undo_runs()
{
    if (room_to_undo != nullptr)
        give_up(*room_to_undo);
}

bool made_room(Room &room, FailureReason &reason)
{
    const char *base = std::getenv("TMPDIR");
    if (base == nullptr || *base != '/')
        base = "/tmp";
    (void)std::snprintf(room.path, sizeof room.path, "%s/gradegen-XXXXXX", base);
    if (mkdtemp(room.path) != nullptr &&
        (room.fd = open(room.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0 &&
        pipe2(woken_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    reason = failure_reason();
    return false;
}

// Runs the jobs, with the child-end handler in place.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the jobs' count, then their limit.
void run_all(Room &room, const Job jobs[], std::size_t count, std::uint32_t time_limit_ms,
             JobEnd ends[])
{
    std::size_t next = 0;
    std::size_t done = 0;
    while (done < count) {
        for (std::size_t k = 0; k < room.slot_count && next < count; ++k) {
            if (room.slots[k].pid != 0)
                continue;
            ends[next].output = expected_output(jobs[next].answer);
            int error = 0;
            const bool is_started = started(room, k, jobs[next], time_limit_ms, error);
            room.slots[k].job = next;
            if (!is_started) {
                ends[next].how = JobEnd::How::not_started;
                ends[next].code = static_cast<std::uint32_t>(error);
                cleaned(room, k);
                ++done;
            }
            ++next;
        }
        watch(room, ends);
        if (const int stop = stop_to_honour())
            end_by_stop(stop);
        note_ended(room);
        for (std::size_t k = 0; k < room.slot_count; ++k)
            if (room.slots[k].pid != 0 && finished(room, k, ends[room.slots[k].job]))
                ++done;
    }
}

} // namespace

const char *programs_unrun_here()
{
    return nullptr;
}

std::size_t job_slots()
{
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
#ifdef __linux__
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0)
        cores = CPU_COUNT(&usable);
#endif
    return static_cast<std::size_t>(std::clamp<long>(cores, 1, most_slots));
}

bool ran_jobs(const Job jobs[], std::size_t count, std::uint32_t time_limit_ms, JobEnd ends[],
              FailureReason &reason)
{
    static Room room;
    room = Room{};
    room.slot_count = std::min(job_slots(), count);
    if (!made_room(room, reason))
        return false;
    struct sigaction on_child {};
    on_child.sa_handler = note_child_end;
    on_child.sa_flags = SA_NOCLDSTOP;
    (void)sigemptyset(&on_child.sa_mask);
    struct sigaction before {};
    (void)sigaction(SIGCHLD, &on_child, &before);
    room_signals = changed_signals();
    room_to_undo = &room;
    undo_at_stop(undo_runs);
    hold_off_stops(true);
    run_all(room, jobs, count, time_limit_ms, ends);
    hold_off_stops(false);
    undo_at_stop(nullptr);
    room_to_undo = nullptr;
    (void)sigaction(SIGCHLD, &before, nullptr);
    close_pipe(woken_pipe[0]);
    close_pipe(woken_pipe[1]);
    close_pipe(room.fd);
    (void)removed_tree(AT_FDCWD, room.path, 0);
    return true;
}

bool runnable(const char *program, FailureReason &reason)
{
    struct stat file {};
    clear_error();
    if (stat(program, &file) == 0) {
        if (S_ISDIR(file.st_mode))
            errno = EISDIR;
        else if (!S_ISREG(file.st_mode))
            errno = EACCES;
        else if (access(program, X_OK) == 0)
            return true;
    }
    reason = failure_reason();
    return false;
}

FailureReason start_failure_words(std::uint32_t code)
{
    errno = static_cast<int>(code);
    return failure_reason();
}

char *current_folder()
{
    return getcwd(nullptr, 0);
}

std::int64_t clock_ms()
{
    return now_ms();
}

void show_progress(const char *line)
{
    if (isatty(STDERR_FILENO) == 0)
        return;
    char shown[512];
    const int length = std::snprintf(shown, sizeof shown, "\r%s\033[K", line);
    if (length > 0)
        (void)!write(STDERR_FILENO, shown,
                     std::min(sizeof shown - 1, static_cast<std::size_t>(length)));
    progress_shown = true;
}

void clear_progress()
{
    if (progress_shown)
        (void)!write(STDERR_FILENO, "\r\033[K", 4);
    progress_shown = false;
}

SignalWords ended_by(std::uint32_t code)
{
    static const struct {
        int signal;
        const char *name;
    } names[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"},
                 {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},   {SIGKILL, "SIGKILL"},
                 {SIGTERM, "SIGTERM"}, {SIGPIPE, "SIGPIPE"}, {SIGXCPU, "SIGXCPU"},
                 {SIGXFSZ, "SIGXFSZ"}, {SIGINT, "SIGINT"},   {SIGTRAP, "SIGTRAP"}};
    SignalWords words;
    for (const auto &name : names)
        if (static_cast<std::uint32_t>(name.signal) == code) {
            (void)std::snprintf(words.text, sizeof words.text, "signal %s", name.name);
            return words;
        }
    (void)std::snprintf(words.text, sizeof words.text, "signal %u", code);
    return words;
}
