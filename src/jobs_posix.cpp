// Runs of a setter's program on POSIX systems. Each run is a child in a
// process group of its own, so that its children end with it, and dies
// with gradegen (on Linux, by a parent-death signal); the runs are watched
// by one loop, which a pipe that the SIGCHLD handler writes wakes when a
// child ends. A run's time is its processor time, and its memory its
// resident memory, as wait4() tells them at its end; on Linux they are
// also watched while it goes on, and a run past either is killed.
#include "jobs.h"

#include "run_folders_posix.h"
#include "run_processes_posix.h"
#include "stops.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

namespace {

constexpr std::size_t most_slots = 64;
// How often a running program's time and memory are looked at.
constexpr std::int64_t sample_every_ms = 10;

// A run in progress: its child, its pipes and its folder.
struct Slot {
    pid_t pid = 0;
    std::size_t job = 0;
    int output = -1;
    int errors = -1;
    bool exited = false;
    int status = 0;
    // The most resident memory that it held, in KiB, and its processor
    // time.
    long peak_kib = 0;
    std::uint32_t processor_ms = 0;
    JobEnd::How killed_for = JobEnd::How::printed;
    std::int64_t deadline_ms = 0;
    std::int64_t sampled_ms = 0;
    // Its folder's name, a number that no other folder of the batch had;
    // whether it is there, and when it was made.
    unsigned folder_number = 0;
    bool folder_made = false;
    timespec folder_changed{};
};

// The folder that holds the runs' folders, and the runs.
struct Room {
    BatchFolder folder;
    Slot slots[most_slots];
    std::size_t slot_count = 0;
    unsigned folders_made = 0;
    RunBounds bounds{};
    RoomTrouble *trouble = nullptr;
};

int woken_pipe[2] = {-1, -1};

// The variables that each run's own are put in place of: its folder is its
// home and holds its temporary files.
constexpr const char *own_variables[] = {"TMPDIR", "TMP", "TEMP", "HOME"};
constexpr std::size_t own_count = sizeof own_variables / sizeof own_variables[0];

// What a child needs until it execs, and where it leaves why it could not:
// one for each slot, kept apart from the slot's other state, as the child
// reads it while the parent goes on. Set before each start, so left
// uninitialised here, which costs nothing at startup.
struct RunStart {
    const char *program;
    int input;
    int output;
    int errors;
    // Where a child that does not share the parent's memory (under an
    // emulator, whose vfork is a fork) writes why it could not start; -1
    // where it shares it.
    int start_errors;
    pid_t parent;
    rlim_t processor_s;
    char folder[4200];
    char own[own_count][4216];
    // The environment: gradegen's, with the run's own variables.
    char **environment;
    volatile int start_error;
    alignas(16) char child_stack[32768];
};
RunStart run_starts[most_slots];
// Room for every slot's environment.
char **environments = nullptr;
std::size_t environment_size = 0;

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

bool own_variable(const char *entry)
{
    return std::any_of(std::begin(own_variables), std::end(own_variables),
                       [entry](const char *name) {
                           const std::size_t length = std::strlen(name);
                           return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
                       });
}

// Sets slot k's environment to gradegen's, with its own variables naming
// its folder.
void set_environment(std::size_t k)
{
    RunStart &start = run_starts[k];
    char **const environment = environments + k * environment_size;
    std::size_t count = 0;
    for (char **entry = environ; *entry != nullptr && count + own_count + 1 < environment_size;
         ++entry)
        if (!own_variable(*entry))
            environment[count++] = *entry;
    // Copied by length: the folder and the variables are parts of one
    // object, which snprintf() may not both read and write.
    const std::size_t folder_length = std::strlen(start.folder);
    for (std::size_t v = 0; v < own_count; ++v) {
        const std::size_t name_length = std::strlen(own_variables[v]);
        char *const own = start.own[v];
        std::memcpy(own, own_variables[v], name_length);
        own[name_length] = '=';
        std::memcpy(own + name_length + 1, start.folder, folder_length + 1);
        environment[count++] = own;
    }
    environment[count] = nullptr;
    start.environment = environment;
}

// Makes room for every slot's environment; false where there is none.
bool made_room_for_environments(std::size_t slots)
{
    std::size_t entries = 0;
    while (environ[entries] != nullptr)
        ++entries;
    environment_size = entries + own_count + 1;
    std::free(environments);
    environments = static_cast<char **>(std::calloc(slots * environment_size, sizeof(char *)));
    return environments != nullptr;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the resource, then its bound.
void set_limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    (void)setrlimit(resource, &limit);
}

// In the child: leaves why it could not become the run, and ends.
[[noreturn]] void fail_start(RunStart &start, int error)
{
    start.start_error = error;
    if (start.start_errors >= 0)
        (void)!write(start.start_errors, &error, sizeof error);
    _exit(127);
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
#ifdef __linux__
    // It dies with gradegen, also where gradegen is killed, unless gradegen
    // ended before it could ask.
    (void)prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != start.parent)
        fail_start(start, ESRCH);
#endif
    if (dup2(start.input, 0) < 0 || dup2(start.output, 1) < 0 || dup2(start.errors, 2) < 0 ||
        chdir(start.folder) != 0)
        fail_start(start, errno);
    // A bound on processor time where gradegen cannot watch it, well past
    // the limit, which the parent judges.
    set_limit(RLIMIT_CPU, start.processor_s, start.processor_s + 1);
    set_limit(RLIMIT_CORE, 0, 0);
    sigset_t none{};
    (void)sigemptyset(&none);
    (void)sigprocmask(SIG_SETMASK, &none, nullptr);
    char *const words[] = {const_cast<char *>(start.program), nullptr};
    (void)execve(start.program, words, start.environment);
    fail_start(start, errno);
}

bool wrote_all(int fd, const Job &job)
{
    std::size_t written = 0;
    while (written < job.input.size()) {
        const ssize_t length = write(fd, job.input.data() + written, job.input.size() - written);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return false;
        written += static_cast<std::size_t>(length);
    }
    return true;
}

// The job's input in a file of slot k's name, opened read-only, where no
// file without a name can be had: it is opened by the name, never
// following a link nor waiting on a FIFO, must be the file written, and
// loses its name at once, so that no program can put another in its place.
int named_input(const Room &room, std::size_t k, const Job &job)
{
    char name[32];
    (void)std::snprintf(name, sizeof name, "%zu.in", k);
    (void)unlinkat(room.folder.fd, name, 0);
    const int fd = openat(room.folder.fd, name,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return -1;
    int input = wrote_all(fd, job)
                    ? openat(room.folder.fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                    : -1;
    struct stat written {};
    struct stat opened {};
    if (input >= 0 && (fstat(fd, &written) != 0 || fstat(input, &opened) != 0 ||
                       written.st_ino != opened.st_ino || written.st_dev != opened.st_dev ||
                       fcntl(input, F_SETFL, 0) != 0)) {
        (void)close(input);
        input = -1;
        errno = EEXIST;
    }
    const int error = errno;
    (void)unlinkat(room.folder.fd, name, 0);
    (void)close(fd);
    errno = error;
    return input;
}

// The job's input, the test's own bytes, in a file that has no name and
// is opened read-only for the run alone; -1, with errno set, where it
// cannot be written.
int input_of(const Room &room, std::size_t k, const Job &job)
{
#if defined(__linux__) && defined(O_TMPFILE)
    const int fd = openat(room.folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        int input = -1;
        if (wrote_all(fd, job)) {
            char self[48];
            (void)std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            input = open(self, O_RDONLY | O_CLOEXEC);
        }
        const int error = errno;
        (void)close(fd);
        errno = error;
        if (input >= 0 || errno != ENOENT)
            return input;
    }
#endif
    return named_input(room, k, job);
}

// The name of slot k's folder in the batch folder.
struct FolderName {
    char text[16];
};

FolderName folder_name(const Slot &slot)
{
    FolderName name;
    (void)std::snprintf(name.text, sizeof name.text, "%u", slot.folder_number);
    return name;
}

// Makes slot k's folder, where the last run did not leave it as it was
// made, under a name that no folder of the batch had; false where it
// cannot.
bool made_folder(Room &room, std::size_t k)
{
    Slot &slot = room.slots[k];
    if (slot.folder_made)
        return true;
    slot.folder_number = room.folders_made++;
    const FolderName name = folder_name(slot);
    struct stat made {};
    if (mkdirat(room.folder.fd, name.text, S_IRWXU) != 0 ||
        fstatat(room.folder.fd, name.text, &made, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    slot.folder_made = true;
    slot.folder_changed = made.st_ctim;
    (void)std::snprintf(run_starts[k].folder, sizeof run_starts[k].folder, "%s/%s",
                        room.folder.path, name.text);
    set_environment(k);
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

// Starts the run by vfork, and waits for it to exec: its start errors come
// through a pipe that the exec closes, as an emulator's vfork is a fork.
pid_t vforked(RunStart &start)
{
    int start_errors[2] = {-1, -1};
    if (pipe2(start_errors, O_CLOEXEC) != 0)
        return -1;
    start.start_errors = start_errors[1];
    const pid_t pid = vfork();
    if (pid == 0)
        become_run(start);
    const int error = errno;
    (void)close(start_errors[1]);
    int start_error = 0;
    ssize_t got = 0;
    while ((got = read(start_errors[0], &start_error, sizeof start_error)) < 0 && errno == EINTR) {
    }
    if (got == sizeof start_error)
        start.start_error = start_error;
    (void)close(start_errors[0]);
    errno = error;
    return pid;
}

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
    start.start_errors = -1;
    pid =
        clone(run_child, start.child_stack + sizeof start.child_stack, CLONE_VM | SIGCHLD, &start);
    if (pid < 0 && errno == EINVAL)
#endif
        pid = vforked(start);
    (void)sigprocmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

// Sets slot k to a new run's state, keeping what it knows of its folder.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the job, then its deadline.
void renew(Slot &slot, std::size_t job, std::int64_t deadline_ms)
{
    Slot renewed;
    renewed.folder_number = slot.folder_number;
    renewed.folder_made = slot.folder_made;
    renewed.folder_changed = slot.folder_changed;
    renewed.job = job;
    renewed.deadline_ms = deadline_ms;
    renewed.sampled_ms = now_ms();
    slot = renewed;
}

// Starts job `job` in slot k; false, with `error` set, where it cannot.
bool started(Room &room, std::size_t k, const Job jobs[], std::size_t job, int &error)
{
    Slot &slot = room.slots[k];
    RunStart &start = run_starts[k];
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    // The child reads `start` until it execs, so it is left as it is; the
    // parent's own copies of the ends are closed.
    int input = made_folder(room, k) ? input_of(room, k, jobs[job]) : -1;
    pid_t pid = -1;
    if (input >= 0 && pipe2(output, O_CLOEXEC) == 0 && pipe2(errors, O_CLOEXEC) == 0) {
        start.program = jobs[job].program;
        start.input = input;
        start.output = output[1];
        start.errors = errors[1];
        start.parent = getpid();
        start.processor_s = room.bounds.time_limit_ms / 1000 + 2;
        start.start_error = 0;
        pid = spawned(start);
    }
    error = errno;
    close_pipe(output[1]);
    close_pipe(errors[1]);
    close_pipe(input);
    renew(slot, job, now_ms() + room.bounds.wall_bound_ms);
    slot.output = output[0];
    slot.errors = errors[0];
    if (pid > 0) {
        slot.pid = pid;
        return true;
    }
    close_pipe(slot.output);
    close_pipe(slot.errors);
    return false;
}

// Notes the first folder that could not be removed, which is then never
// used again.
void note_left(Room &room, const char *path)
{
    if (room.trouble->folder_left)
        return;
    room.trouble->reason = failure_reason();
    room.trouble->folder_left = true;
    (void)std::snprintf(room.trouble->folder, sizeof room.trouble->folder, "%s", path);
}

// Leaves slot k's folder for the next run where its run changed nothing
// there, as the folder's change time tells; otherwise removes it, with
// whatever the run left in it.
void cleaned(Room &room, std::size_t k)
{
    Slot &slot = room.slots[k];
    const FolderName name = folder_name(slot);
    struct stat now {};
    if (slot.folder_made && fstatat(room.folder.fd, name.text, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(now.st_mode) && now.st_ctim.tv_sec == slot.folder_changed.tv_sec &&
        now.st_ctim.tv_nsec == slot.folder_changed.tv_nsec)
        return;
    if (slot.folder_made && !removed_tree(room.folder.fd, name.text))
        note_left(room, run_starts[k].folder);
    slot.folder_made = false;
}

// Waits for the run's leader, and notes how it ended and what it used.
void reap(Slot &slot)
{
    rusage usage{};
    while (wait4(slot.pid, &slot.status, 0, &usage) < 0 && errno == EINTR) {
    }
    slot.peak_kib = usage.ru_maxrss;
    const auto ms = [](const timeval &time) {
        return std::int64_t{time.tv_sec} * 1000 + time.tv_usec / 1000;
    };
    slot.processor_ms = static_cast<std::uint32_t>(ms(usage.ru_utime) + ms(usage.ru_stime));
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
    if (!slot.exited)
        reap(slot);
}

// The live runs, whose processes are spared when those that left their
// runs are ended.
struct Live {
    pid_t leaders[most_slots];
    const char *folders[most_slots];
    LiveRuns runs{leaders, folders, 0};
};

Live live_runs(const Room &room)
{
    Live live;
    for (std::size_t k = 0; k < room.slot_count; ++k)
        if (room.slots[k].pid != 0 && !room.slots[k].exited) {
            live.leaders[live.runs.count] = room.slots[k].pid;
            live.folders[live.runs.count++] = run_starts[k].folder;
        }
    return live;
}

// Notes the runs whose leader has ended: their groups are killed then, so
// that a child that outlives the program ends too, and the pipe that it
// holds reaches its end; so are the processes that left a run that ended.
void note_ended(Room &room)
{
    bool any_ended = false;
    for (std::size_t k = 0; k < room.slot_count; ++k) {
        Slot &slot = room.slots[k];
        if (slot.pid == 0)
            continue;
        any_ended = any_ended || slot.exited;
        siginfo_t info{};
        if (!slot.exited &&
            waitid(P_PID, static_cast<id_t>(slot.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == slot.pid) {
            (void)kill(-slot.pid, SIGKILL);
            reap(slot);
            any_ended = true;
        }
    }
    if (any_ended)
        (void)end_escaped(live_runs(room).runs);
}

// Kills a run that has used more processor time or memory than its
// limits, as Linux tells while it goes on.
void watch_use(Room &room, Slot &slot)
{
    const std::int64_t now = now_ms();
    if (slot.exited || now - slot.sampled_ms < sample_every_ms)
        return;
    slot.sampled_ms = now;
    ProcessUse use;
    if (!process_use(slot.pid, use))
        return;
    if (use.processor_ms > room.bounds.time_limit_ms)
        kill_run(slot, JobEnd::How::time_limit);
    else if (use.resident > room.bounds.memory_limit)
        kill_run(slot, JobEnd::How::memory_limit);
}

// Reads what the run wrote on one of its pipes: its output, which is
// judged and bounded, or its standard error, of which the start is kept
// and the rest drained as fast.
void read_pipe(Slot &slot, int &pipe, JobEnd &end)
{
    // Kept off the stack, which a message's few bytes are meant to fit.
    static char bytes[65536];
    const ssize_t length = read(pipe, bytes, sizeof bytes);
    if (length < 0 && errno == EINTR)
        return;
    if (length <= 0) {
        close_pipe(pipe);
        return;
    }
    if (&pipe == &slot.errors) {
        take_errors(end, bytes, static_cast<std::size_t>(length));
        return;
    }
    take_output(end.output, bytes, static_cast<std::size_t>(length));
    if (end.output.bytes > output_bound) {
        kill_run(slot, JobEnd::How::output_bound);
        close_pipe(slot.output);
    }
}

JobEnd::How how_it_ended(const Room &room, const Slot &slot, std::uint32_t &code)
{
    if (slot.killed_for != JobEnd::How::printed)
        return slot.killed_for;
    // A run past its limits is judged by them, however it ended.
    if (slot.processor_ms > room.bounds.time_limit_ms)
        return JobEnd::How::time_limit;
    if (static_cast<std::uint64_t>(slot.peak_kib) * 1024 > room.bounds.memory_limit)
        return JobEnd::How::memory_limit;
    if (WIFSIGNALED(slot.status)) {
        code = static_cast<std::uint32_t>(WTERMSIG(slot.status));
        return JobEnd::How::signal;
    }
    code = static_cast<std::uint32_t>(WEXITSTATUS(slot.status));
    return code == 0 ? JobEnd::How::printed : JobEnd::How::exit_status;
}

// Whether a pipe holds bytes not yet read.
bool unread(int pipe)
{
    pollfd wanted{pipe, POLLIN, 0};
    return pipe >= 0 && poll(&wanted, 1, 0) > 0 && (wanted.revents & POLLIN) != 0;
}

// Ends slot k's run where it is over: its leader ended and its pipes are at
// their end. At the wall-clock bound, judged only once every run that
// ended is collected, a run still going is killed, and the pipes of one
// that ended are closed once read, as something that left it holds them.
bool finished(Room &room, std::size_t k, JobEnd &end)
{
    Slot &slot = room.slots[k];
    if (now_ms() >= slot.deadline_ms && !slot.exited)
        kill_run(slot, JobEnd::How::wall_bound);
    if (now_ms() >= slot.deadline_ms && !unread(slot.output) && !unread(slot.errors)) {
        close_pipe(slot.output);
        close_pipe(slot.errors);
    }
    if (!slot.exited || slot.output >= 0 || slot.errors >= 0)
        return false;
    end.how = how_it_ended(room, slot, end.code);
    end.peak_memory = static_cast<std::uint64_t>(slot.peak_kib) * 1024;
    end.processor_ms = slot.processor_ms;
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

// How long the loop may wait: until the first deadline or look at a run's
// use, and never long, so that a stop is seen soon.
int wait_ms(const Room &room)
{
    std::int64_t wait = 100;
    const std::int64_t now = now_ms();
    for (std::size_t k = 0; k < room.slot_count; ++k) {
        const Slot &slot = room.slots[k];
        if (slot.pid == 0)
            continue;
        wait = std::min(wait, std::max<std::int64_t>(0, slot.deadline_ms - now));
        if (!slot.exited)
            wait =
                std::min(wait, std::max<std::int64_t>(1, slot.sampled_ms + sample_every_ms - now));
    }
    return static_cast<int>(wait);
}

// Moves the runs' deadlines on by the time that gradegen was stopped or
// kept from its loop, so that none is failed for it.
void pardon_lateness(Room &room, std::int64_t late_ms)
{
    if (late_ms < 250)
        return;
    for (std::size_t k = 0; k < room.slot_count; ++k)
        room.slots[k].deadline_ms += late_ms;
}

// Waits for what the runs print, or end, and takes it.
void watch(Room &room, JobEnd ends[], std::int64_t loop_started_ms)
{
    pollfd wanted[1 + 2 * most_slots];
    int *pipes[1 + 2 * most_slots] = {};
    Slot *owner[1 + 2 * most_slots] = {};
    nfds_t count = 0;
    wanted[count++] = {woken_pipe[0], POLLIN, 0};
    for (std::size_t k = 0; k < room.slot_count; ++k)
        for (int *const pipe : {&room.slots[k].output, &room.slots[k].errors})
            if (room.slots[k].pid != 0 && *pipe >= 0) {
                owner[count] = &room.slots[k];
                pipes[count] = pipe;
                wanted[count++] = {*pipe, POLLIN, 0};
            }
    const int wait = wait_ms(room);
    const int ready = poll(wanted, count, wait);
    pardon_lateness(room, now_ms() - loop_started_ms - wait);
    if (ready <= 0)
        return;
    char drained[64];
    if ((wanted[0].revents & POLLIN) != 0)
        (void)!read(woken_pipe[0], drained, sizeof drained);
    for (nfds_t i = 1; i < count; ++i)
        if (wanted[i].revents != 0 && *pipes[i] == wanted[i].fd)
            read_pipe(*owner[i], *pipes[i], ends[owner[i]->job]);
}

// Kills every run and every process that left one, and removes the runs'
// folder, as a stop ends gradegen.
void give_up(Room &room)
{
    for (std::size_t k = 0; k < room.slot_count; ++k) {
        kill_run(room.slots[k], JobEnd::How::wall_bound);
        close_pipe(room.slots[k].output);
        close_pipe(room.slots[k].errors);
    }
    while (end_escaped({nullptr, nullptr, 0}) > 0) {
    }
    (void)removed_tree(AT_FDCWD, room.folder.path);
}

Room *room_to_undo = nullptr;

void undo_runs()
{
    if (room_to_undo != nullptr)
        give_up(*room_to_undo);
}

bool made_room(Room &room)
{
    remove_left_batches();
    if (made_batch_folder(room.folder) && made_room_for_environments(room.slot_count) &&
        pipe2(woken_pipe, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;
    room.trouble->reason = failure_reason();
    if (room.folder.fd >= 0) {
        (void)close(room.folder.fd);
        (void)rmdir(room.folder.path);
    }
    return false;
}

// How far the jobs have come: the next to start, and how many are done.
struct Progress {
    std::size_t next = 0;
    std::size_t done = 0;
};

// Starts the next jobs in the slots that are free.
void start_next(Room &room, const Job jobs[], std::size_t count, JobEnd ends[], Progress &progress)
{
    std::size_t &next = progress.next;
    std::size_t &done = progress.done;
    for (std::size_t k = 0; k < room.slot_count && next < count; ++k) {
        if (room.slots[k].pid != 0)
            continue;
        ends[next].output = expected_output(jobs[next].answer);
        int error = 0;
        if (!started(room, k, jobs, next, error)) {
            ends[next].how = JobEnd::How::not_started;
            ends[next].code = static_cast<std::uint32_t>(error);
            cleaned(room, k);
            ++done;
        }
        ++next;
    }
}

// Runs the jobs, with the child-end handler in place.
void run_all(Room &room, const Job jobs[], std::size_t count, JobEnd ends[])
{
    Progress progress;
    std::size_t &done = progress.done;
    while (done < count) {
        const std::int64_t loop_started = now_ms();
        start_next(room, jobs, count, ends, progress);
        watch(room, ends, loop_started);
        if (const int stop = stop_to_honour())
            end_by_stop(stop);
        note_ended(room);
        for (std::size_t k = 0; k < room.slot_count; ++k) {
            Slot &slot = room.slots[k];
            if (slot.pid == 0)
                continue;
            watch_use(room, slot);
            if (finished(room, k, ends[slot.job]))
                ++done;
        }
    }
    while (end_escaped({nullptr, nullptr, 0}) > 0) {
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

bool ran_jobs(const Job jobs[], std::size_t count, const RunBounds &bounds, JobEnd ends[],
              RoomTrouble &trouble)
{
    static Room room;
    room = Room{};
    room.slot_count = std::min(job_slots(), count);
    room.bounds = bounds;
    room.trouble = &trouble;
    if (!made_room(room))
        return false;
    adopt_runs_descendants();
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
    run_all(room, jobs, count, ends);
    hold_off_stops(false);
    undo_at_stop(nullptr);
    room_to_undo = nullptr;
    (void)sigaction(SIGCHLD, &before, nullptr);
    close_pipe(woken_pipe[0]);
    close_pipe(woken_pipe[1]);
    close_pipe(room.folder.fd);
    if (!removed_tree(AT_FDCWD, room.folder.path))
        note_left(room, room.folder.path);
    return true;
}

namespace {

// A field of an ELF file, `size` bytes at `at`, in the file's byte order.
std::uint64_t elf_field(const unsigned char *bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    const bool big_endian = bytes[5] == 2;
    for (std::size_t k = 0; k < size; ++k)
        value |= std::uint64_t{bytes[at + (big_endian ? size - 1 - k : k)]} << (8 * k);
    return value;
}

// Whether an ELF program is shorter than its program headers say, as a
// copy cut short is; the words are in `reason` where it is.
bool cut_short(const char *program, const struct stat &file, FailureReason &reason)
{
    unsigned char bytes[4096];
    const int fd = open(program, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    const ssize_t length = fd < 0 ? -1 : pread(fd, bytes, sizeof bytes, 0);
    if (fd >= 0)
        (void)close(fd);
    if (length < 52 || std::memcmp(bytes, "\177ELF", 4) != 0)
        return false;
    const bool wide = bytes[4] == 2;
    const std::uint64_t headers = elf_field(bytes, wide ? 32 : 28, wide ? 8 : 4);
    const std::uint64_t entry_size = elf_field(bytes, wide ? 54 : 42, 2);
    const std::uint64_t count = elf_field(bytes, wide ? 56 : 44, 2);
    std::uint64_t needed = headers + entry_size * count;
    for (std::uint64_t k = 0; k < count && headers + (k + 1) * entry_size <= std::uint64_t(length);
         ++k) {
        const std::size_t at = headers + k * entry_size;
        if (elf_field(bytes, at, 4) != 1) // PT_LOAD
            continue;
        const std::uint64_t end = elf_field(bytes, at + (wide ? 8 : 4), wide ? 8 : 4) +
                                  elf_field(bytes, at + (wide ? 32 : 16), wide ? 8 : 4);
        needed = std::max(needed, end);
    }
    if (needed <= static_cast<std::uint64_t>(file.st_size))
        return false;
    (void)std::snprintf(reason.words, sizeof reason.words,
                        "is no program of this system: it is cut short, %lld bytes of the %llu "
                        "that it names",
                        static_cast<long long>(file.st_size),
                        static_cast<unsigned long long>(needed));
    return true;
}

} // namespace

bool runnable(const char *program, FailureReason &reason)
{
    struct stat file {};
    reason.words[0] = '\0';
    clear_error();
    if (stat(program, &file) == 0) {
        if (S_ISDIR(file.st_mode))
            errno = EISDIR;
        else if (!S_ISREG(file.st_mode))
            errno = EACCES;
        else if (access(program, X_OK) == 0 && !cut_short(program, file, reason))
            return true;
        else if (reason.words[0] != '\0')
            return false;
    }
    const FailureReason system = failure_reason();
    (void)std::snprintf(reason.words, sizeof reason.words, "cannot be run: %.2000s", system.words);
    return false;
}

namespace {

// The first bytes of a program, where they can be read.
struct ProgramStart {
    char bytes[256] = {};
    std::size_t length = 0;
};

ProgramStart program_start(const char *program)
{
    ProgramStart start;
    const int fd = open(program, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return start;
    const ssize_t length = read(fd, start.bytes, sizeof start.bytes - 1);
    (void)close(fd);
    start.length = length > 0 ? static_cast<std::size_t>(length) : 0;
    return start;
}

bool looks_like_text(const ProgramStart &start)
{
    for (std::size_t i = 0; i < start.length; ++i) {
        const auto byte = static_cast<unsigned char>(start.bytes[i]);
        if (byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t')
            return false;
    }
    return true;
}

// The words for a script whose #! line names an interpreter that cannot
// run it, with the system's reason for `code`.
void interpreter_words(ProgramStart &start, std::uint32_t code, FailureReason &words)
{
    char *name = start.bytes + 2;
    while (*name == ' ' || *name == '\t')
        ++name;
    const std::size_t length = std::strcspn(name, " \t\r\n");
    name[length] = '\0';
    if (code == ENOENT)
        (void)std::snprintf(words.words, sizeof words.words, "its interpreter %.2000s is not there",
                            name);
    else
        (void)std::snprintf(words.words, sizeof words.words,
                            "its interpreter %.1000s cannot run it: %.1000s", name,
                            start_failure_words(code).words);
}

} // namespace

bool no_program_here(const char *program, std::uint32_t code, FailureReason &words)
{
    if (code != ENOEXEC && code != ENOENT && code != EACCES && code != ELOOP && code != ENOTDIR)
        return false;
    ProgramStart start = program_start(program);
    if (start.length >= 2 && start.bytes[0] == '#' && start.bytes[1] == '!')
        interpreter_words(start, code, words);
    else if (code == ENOEXEC && start.length > 0 && looks_like_text(start))
        (void)std::snprintf(words.words, sizeof words.words, "is a script without a #! line");
    else if (code == ENOEXEC ||
             (code == ENOENT && start.length >= 4 && std::memcmp(start.bytes, "\177ELF", 4) == 0))
        (void)std::snprintf(words.words, sizeof words.words,
                            "is no program of this system: %.2000s",
                            start_failure_words(code).words);
    else
        (void)std::snprintf(words.words, sizeof words.words, "cannot be run: %.2000s",
                            start_failure_words(code).words);
    return true;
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
