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

extern char **environ;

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
    JobEnd::How killed_for = JobEnd::How::printed;
    std::int64_t deadline_ms = 0;
};

// The folder that holds the runs' folders, and the pipe that wakes the
// loop.
struct Room {
    char path[4096] = {};
    Slot slots[most_slots];
    std::size_t slot_count = 0;
};

int woken_pipe[2] = {-1, -1};

extern "C" void note_child_end(int /*signal*/)
{
    const int saved = errno;
    const char byte = 0;
    (void)!write(woken_pipe[1], &byte, 1);
    errno = saved;
}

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
    if (unlinkat(parent, name, 0) == 0 || errno == ENOENT)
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

void set_limit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    (void)setrlimit(resource, &limit);
}

// In the child: becomes the run, or says why it cannot on `error_pipe`.
[[noreturn]] void become_run(const char *program, int input, int output, int errors, int error_pipe,
                             const char *folder)
{
    for (const int signal : {SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT})
        (void)std::signal(signal, SIG_DFL);
    sigset_t none{};
    (void)sigemptyset(&none);
    (void)sigprocmask(SIG_SETMASK, &none, nullptr);
    (void)setpgid(0, 0);
    if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0 || chdir(folder) != 0) {
        const int error = errno;
        (void)!write(error_pipe, &error, sizeof error);
        _exit(127);
    }
    set_limit(RLIMIT_AS, memory_bound);
    set_limit(RLIMIT_CORE, 0);
    char *const words[] = {const_cast<char *>(program), nullptr};
    (void)execve(program, words, environ);
    const int error = errno;
    (void)!write(error_pipe, &error, sizeof error);
    _exit(127);
}

// Writes the job's input where slot k's run reads it, and opens it
// read-only; -1 where it cannot.
int input_of(const Room &room, std::size_t k, const Job &job)
{
    char path[4200];
    slot_path(room, k, ".in", path);
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    const bool written =
        write(fd, job.input.data(), job.input.size()) == static_cast<ssize_t>(job.input.size());
    (void)close(fd);
    return written ? open(path, O_RDONLY | O_CLOEXEC) : -1;
}

void close_pipe(int &fd)
{
    if (fd >= 0)
        (void)close(fd);
    fd = -1;
}

// Starts job `job` in slot k; false, with `error` set, where it cannot.
bool started(Room &room, std::size_t k, const Job &job, std::uint32_t time_limit_ms, int &error)
{
    Slot &slot = room.slots[k];
    char folder[4200];
    slot_path(room, k, "", folder);
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    const int input = mkdir(folder, S_IRWXU) == 0 ? input_of(room, k, job) : -1;
    bool piped = input >= 0;
    for (auto &pipe_ends : pipes)
        piped = piped && pipe2(pipe_ends, O_CLOEXEC) == 0;
    error = errno;
    const pid_t pid = piped ? fork() : -1;
    if (pid == 0)
        become_run(job.program, input, pipes[0][1], pipes[1][1], pipes[2][1], folder);
    if (piped && pid < 0)
        error = errno;
    for (auto &pipe_ends : pipes)
        close_pipe(pipe_ends[1]);
    if (input >= 0)
        (void)close(input);
    int exec_error = 0;
    if (pid > 0 && read(pipes[2][0], &exec_error, sizeof exec_error) == sizeof exec_error)
        error = exec_error;
    close_pipe(pipes[2][0]);
    slot = Slot{};
    slot.pid = pid > 0 ? pid : 0;
    slot.output = pipes[0][0];
    slot.errors = pipes[1][0];
    slot.deadline_ms = now_ms() + time_limit_ms;
    if (pid > 0 && exec_error == 0) {
        (void)setpgid(pid, pid);
        return true;
    }
    if (pid > 0)
        (void)waitpid(pid, nullptr, 0);
    slot.pid = 0;
    close_pipe(slot.output);
    close_pipe(slot.errors);
    return false;
}

// Removes slot k's input and folder, whatever its run left there.
void cleaned(const Room &room, std::size_t k)
{
    char path[4200];
    slot_path(room, k, ".in", path);
    (void)unlink(path);
    char name[32];
    (void)std::snprintf(name, sizeof name, "%zu", k);
    const int folder = open(room.path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)removed_tree(folder, name, 0);
        (void)close(folder);
    }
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
        while (waitpid(slot.pid, &slot.status, 0) < 0 && errno == EINTR) {
        }
        slot.exited = true;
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
            (void)waitpid(slot.pid, &slot.status, 0);
            slot.exited = true;
        }
    }
}

void read_pipe(Slot &slot, int &fd, JobEnd &end)
{
    // Kept off the stack, which a message's few bytes are meant to fit.
    static char bytes[65536];
    const ssize_t length = read(fd, bytes, sizeof bytes);
    if (length < 0 && errno == EINTR)
        return;
    if (length <= 0) {
        close_pipe(fd);
        return;
    }
    if (&fd != &slot.output)
        return;
    take_output(end.output, bytes, static_cast<std::size_t>(length));
    if (end.output.bytes > output_bound) {
        kill_run(slot, JobEnd::How::output_bound);
        close_pipe(slot.output);
        close_pipe(slot.errors);
    }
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
    int *pipe_of[1 + 2 * most_slots] = {};
    nfds_t count = 0;
    wanted[count++] = {woken_pipe[0], POLLIN, 0};
    for (std::size_t k = 0; k < room.slot_count; ++k)
        for (int *fd : {&room.slots[k].output, &room.slots[k].errors})
            if (room.slots[k].pid != 0 && *fd >= 0) {
                owner[count] = &room.slots[k];
                pipe_of[count] = fd;
                wanted[count++] = {*fd, POLLIN, 0};
            }
    if (poll(wanted, count, wait_ms(room)) <= 0)
        return;
    char drained[64];
    if ((wanted[0].revents & POLLIN) != 0)
        (void)!read(woken_pipe[0], drained, sizeof drained);
    for (nfds_t i = 1; i < count; ++i)
        if (wanted[i].revents != 0 && *pipe_of[i] >= 0)
            read_pipe(*owner[i], *pipe_of[i], ends[owner[i]->job]);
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
    if (mkdtemp(room.path) != nullptr && pipe2(woken_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    reason = failure_reason();
    return false;
}

// Runs the jobs, with the child-end handler in place.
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

SignalWords signal_words(std::uint32_t code)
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
            (void)std::snprintf(words.text, sizeof words.text, "%s", name.name);
            return words;
        }
    (void)std::snprintf(words.text, sizeof words.text, "%u", code);
    return words;
}
