// Runs of a setter's program on Windows. Each run is a process in a job
// object of its own, which holds every process that it starts, kills them
// all at once, and kills them when gradegen's handle to it closes, however
// gradegen ends. A thread for each slot makes its runs one after another,
// and looks at the job's processor time and memory while it goes on; a
// thread for each run reads its output. A run's memory is the memory that
// its processes commit, as Windows counts it.
#include "jobs.h"

#include "utf16.h"
#include "windows_calls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr std::size_t most_slots = 64;
// Windows' own limit on a path that a folder's name leads through.
constexpr std::size_t most_path_units = 32768;
// How often a running program's time and memory are looked at.
constexpr DWORD sample_every_ms = 10;
// The room for a run's environment: gradegen's, with its own variables.
constexpr std::size_t most_environment_units = 65536;
// The variables that each run's own are put in place of: its folder holds
// its temporary files.
constexpr const wchar_t *own_variables[] = {L"TMP", L"TEMP", L"TMPDIR"};
// The name of the batch folders, and of the file in each that its batch
// holds open, so that a later batch can tell one that a killed gradegen
// left.
constexpr wchar_t batch_prefix[] = L"gradegen-run-";
constexpr wchar_t held_name[] = L"held";

// What the runs share: the jobs, the folder that holds the runs' folders,
// and the lock that keeps handles inheritable only while one run starts, so
// that no run inherits another's pipe and keeps it open.
struct Runs {
    const Job *jobs = nullptr;
    std::size_t count = 0;
    RunBounds bounds{};
    JobEnd *ends = nullptr;
    RoomTrouble *trouble = nullptr;
    // gradegen's own environment, which each run's is made from.
    const wchar_t *environment = nullptr;
    HANDLE held = INVALID_HANDLE_VALUE;
    volatile LONG next = 0;
    volatile LONG slots_taken = 0;
    CRITICAL_SECTION starting{};
    wchar_t room[most_path_units] = {};
    // The job object of each slot's run, under the lock, for a stop to
    // kill; and the threads that make the runs.
    HANDLE running[most_slots] = {};
    HANDLE workers[most_slots] = {};
    std::size_t worker_count = 0;
    // Whether a stop came: no run starts after it.
    volatile LONG stopping = 0;
    // The runs' folders made so far, which name the next one.
    volatile LONG folders_made = 0;
};

// One slot's room for its names, large for a thread's stack.
struct SlotNames {
    wchar_t folder[most_path_units];
    wchar_t input[most_path_units];
    wchar_t command[most_path_units + 2];
    wchar_t environment[most_environment_units];
    WideName program;
    unsigned folder_number;
};

// What a run's output thread reads, and what it tells.
struct OutputReader {
    HANDLE pipe;
    HANDLE job;
    ProgramOutput *output;
    bool past_bound;
};

// What a run's standard error thread reads, and where it keeps the start.
struct ErrorsReader {
    HANDLE pipe;
    JobEnd *end;
};

DWORD WINAPI read_errors(void *context)
{
    auto &reader = *static_cast<ErrorsReader *>(context);
    constexpr DWORD room = 65536;
    char *const bytes = static_cast<char *>(std::malloc(room));
    char few[512];
    DWORD length = 0;
    while (ReadFile(reader.pipe, bytes != nullptr ? bytes : few, bytes != nullptr ? room : 512,
                    &length, nullptr) != 0 &&
           length > 0)
        take_errors(*reader.end, bytes != nullptr ? bytes : few, length);
    std::free(bytes);
    return 0;
}

DWORD WINAPI read_output(void *context)
{
    auto &reader = *static_cast<OutputReader *>(context);
    constexpr DWORD room = 65536;
    auto *const bytes = static_cast<char *>(std::malloc(room));
    DWORD length = 0;
    while (bytes != nullptr && ReadFile(reader.pipe, bytes, room, &length, nullptr) != 0 &&
           length > 0) {
        take_output(*reader.output, bytes, length);
        if (reader.output->bytes > output_bound) {
            reader.past_bound = true;
            (void)TerminateJobObject(reader.job, 1);
            break;
        }
    }
    std::free(bytes);
    return 0;
}

// The first entry of `folder` but "." and "..", if any.
bool first_entry(const wchar_t *folder, WIN32_FIND_DATAW &found)
{
    wchar_t pattern[most_path_units];
    if (std::swprintf(pattern, most_path_units, L"%ls\\*", folder) < 0)
        return false;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool any = true;
    while (any &&
           (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0))
        any = FindNextFileW(search, &found) != 0;
    (void)FindClose(search);
    return any;
}

// Removes a folder and whatever a run left in it, whatever its depth: one
// path, made longer going down and shorter going up, with no recursion;
// a link is removed, never followed. False, with the error kept, at the
// first entry that cannot be removed.
bool removed_tree(const wchar_t *folder)
{
    auto *const path = static_cast<wchar_t *>(std::malloc(most_path_units * sizeof(wchar_t)));
    if (path == nullptr)
        return false;
    (void)std::swprintf(path, most_path_units, L"%ls", folder);
    const std::size_t root = std::wcslen(path);
    bool removed = GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
    for (std::size_t length = root; !removed;) {
        WIN32_FIND_DATAW found{};
        if (!first_entry(path, found)) {
            if (RemoveDirectoryW(path) == 0)
                break;
            removed = length == root;
            while (length > root && path[--length] != L'\\') {
            }
            path[length] = L'\0';
            continue;
        }
        const int added =
            std::swprintf(path + length, most_path_units - length, L"\\%ls", found.cFileName);
        if (added < 0)
            break;
        (void)SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        const DWORD kind = found.dwFileAttributes;
        if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 && (kind & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            length += static_cast<std::size_t>(added);
            continue;
        }
        const bool gone = (kind & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(path) != 0
                                                                 : DeleteFileW(path) != 0;
        path[length] = L'\0';
        if (!gone)
            break;
    }
    if (!removed)
        keep_last_error();
    std::free(path);
    return removed;
}

// The job object that holds a run: killed when its last handle closes,
// with a bound on each process's memory (twice the limit: the limit is
// judged by the most memory committed, which a process held back by the
// limit would never pass), and no dialog for a crash.
HANDLE made_job(const RunBounds &bounds)
{
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                              JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                              JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(2 * bounds.memory_limit);
    (void)SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// The job's input, the test's own bytes, in a file that is removed once
// every handle of it is closed; the handle that the run reads is made from
// the one written, never opened by a name that a program could replace.
HANDLE input_of(const wchar_t *path, const Job &job, SECURITY_ATTRIBUTES &inherited)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return file;
    DWORD written = 0;
    HANDLE input = INVALID_HANDLE_VALUE;
    if (WriteFile(file, job.input.data(), static_cast<DWORD>(job.input.size()), &written,
                  nullptr) != 0 &&
        written == job.input.size())
        input = ReOpenFile(file, GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    const DWORD error = GetLastError();
    if (input != INVALID_HANDLE_VALUE &&
        SetHandleInformation(input, HANDLE_FLAG_INHERIT, inherited.bInheritHandle ? 1 : 0) == 0) {
        (void)CloseHandle(input);
        input = INVALID_HANDLE_VALUE;
    }
    (void)CloseHandle(file);
    SetLastError(error);
    return input;
}

// Starts the run suspended, its standard input the input file, its output
// the write end of one pipe, its errors of another: the handles are made
// inheritable, and given, only while the lock is held. The pipes' read ends
// are in `output` and `errors`.
bool started(Runs &runs, std::size_t job, SlotNames &names, PROCESS_INFORMATION &process,
             HANDLE &output, HANDLE &errors)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    EnterCriticalSection(&runs.starting);
    HANDLE input = input_of(names.input, runs.jobs[job], inherited);
    HANDLE write_end = nullptr;
    HANDLE errors_end = nullptr;
    bool made = input != INVALID_HANDLE_VALUE &&
                CreatePipe(&output, &write_end, &inherited, 0) != 0 &&
                SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0) != 0 &&
                CreatePipe(&errors, &errors_end, &inherited, 0) != 0 &&
                SetHandleInformation(errors, HANDLE_FLAG_INHERIT, 0) != 0;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = write_end;
    start.hStdError = errors_end;
    made = made && CreateProcessW(names.program.units, names.command, nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                  names.environment, names.folder, &start, &process) != 0;
    if (!made)
        keep_last_error();
    const DWORD error = GetLastError();
    for (const HANDLE handle : {input, write_end, errors_end})
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr)
            (void)CloseHandle(handle);
    LeaveCriticalSection(&runs.starting);
    SetLastError(error);
    return made;
}

// What a run's job has used so far: the processor time of all its
// processes, in milliseconds, and the most memory that one committed.
// Where the system does not tell them (Wine), they stay 0, and only the
// wall-clock bound ends a run.
void note_use(HANDLE job, JobEnd &end)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION times{};
    std::uint64_t hundreds_of_ns = 0;
    if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &times, sizeof times,
                                  nullptr) != 0)
        hundreds_of_ns = static_cast<std::uint64_t>(times.TotalUserTime.QuadPart) +
                         static_cast<std::uint64_t>(times.TotalKernelTime.QuadPart);
    end.processor_ms = static_cast<std::uint32_t>(hundreds_of_ns / 10000);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    if (QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &used, sizeof used,
                                  nullptr) != 0)
        end.peak_memory = used.PeakProcessMemoryUsed;
}

// Waits for the run to end, looking at its use as it goes: past the time
// limit or the memory limit, or still there at the wall-clock bound, it is
// killed, and why is returned; otherwise how it ended is told by its code.
JobEnd::How waited(const RunBounds &bounds, HANDLE job, HANDLE process, JobEnd &end)
{
    const ULONGLONG deadline = GetTickCount64() + bounds.wall_bound_ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD wait =
            now >= deadline
                ? 0
                : static_cast<DWORD>(std::min<ULONGLONG>(sample_every_ms, deadline - now));
        const bool ended = WaitForSingleObject(process, wait) != WAIT_TIMEOUT;
        note_use(job, end);
        if (end.processor_ms > bounds.time_limit_ms)
            return JobEnd::How::time_limit;
        if (end.peak_memory > bounds.memory_limit)
            return JobEnd::How::memory_limit;
        if (ended)
            return JobEnd::How::printed;
        if (now >= deadline)
            return JobEnd::How::wall_bound;
    }
}

// How a run ended, from why it was killed, if it was, or its exit code: an
// exception's code is one of NTSTATUS's errors, above 0xC0000000.
void note_end(JobEnd &end, DWORD code, JobEnd::How killed_for, bool past_bound)
{
    end.code = code;
    if (past_bound)
        end.how = JobEnd::How::output_bound;
    else if (killed_for != JobEnd::How::printed)
        end.how = killed_for;
    else if (code >= 0xC0000000U)
        end.how = JobEnd::How::signal;
    else
        end.how = code == 0 ? JobEnd::How::printed : JobEnd::How::exit_status;
}

// Waits for a started run to end, or to pass its bounds, reading what it
// prints and what it writes on standard error as it goes, and notes how it
// ended.
void watch(const Runs &runs, HANDLE job, const PROCESS_INFORMATION &process, HANDLE output,
           HANDLE errors, JobEnd &end)
{
    (void)ResumeThread(process.hThread);
    OutputReader reader{output, job, &end.output, false};
    ErrorsReader errors_reader{errors, &end};
    const HANDLE reading = CreateThread(nullptr, 0, read_output, &reader, 0, nullptr);
    const HANDLE reading_errors = CreateThread(nullptr, 0, read_errors, &errors_reader, 0, nullptr);
    const JobEnd::How killed_for = waited(runs.bounds, job, process.hProcess, end);
    // Its children end with it; the pipes then reach their ends.
    (void)TerminateJobObject(job, 1);
    (void)WaitForSingleObject(process.hProcess, INFINITE);
    if (reading != nullptr)
        (void)WaitForSingleObject(reading, INFINITE);
    else
        read_output(&reader);
    if (reading_errors != nullptr)
        (void)WaitForSingleObject(reading_errors, INFINITE);
    else
        read_errors(&errors_reader);
    for (const HANDLE thread : {reading, reading_errors})
        if (thread != nullptr)
            (void)CloseHandle(thread);
    DWORD code = 0;
    (void)GetExitCodeProcess(process.hProcess, &code);
    note_end(end, code, killed_for, reader.past_bound);
}

// Whether `entry` of an environment sets one of a run's own variables.
bool own_variable(const wchar_t *entry)
{
    for (const wchar_t *name : own_variables) {
        const std::size_t length = std::wcslen(name);
        if (_wcsnicmp(entry, name, length) == 0 && entry[length] == L'=')
            return true;
    }
    return false;
}

// Makes the run's environment: gradegen's, with its own variables naming
// its folder; false where it does not fit.
bool made_environment(const Runs &runs, SlotNames &names)
{
    std::size_t used = 0;
    for (const wchar_t *entry = runs.environment; entry != nullptr && *entry != L'\0';
         entry += std::wcslen(entry) + 1) {
        const std::size_t length = std::wcslen(entry) + 1;
        if (own_variable(entry))
            continue;
        if (used + length >= most_environment_units)
            return false;
        std::wmemcpy(names.environment + used, entry, length);
        used += length;
    }
    for (const wchar_t *name : own_variables) {
        const int length = std::swprintf(names.environment + used, most_environment_units - used,
                                         L"%ls=%ls", name, names.folder);
        if (length < 0 || used + static_cast<std::size_t>(length) + 2 >= most_environment_units)
            return false;
        used += static_cast<std::size_t>(length) + 1;
    }
    names.environment[used] = L'\0';
    return true;
}

// Notes the first folder that could not be removed, which is then never
// used again.
void note_left(Runs &runs, const wchar_t *folder)
{
    EnterCriticalSection(&runs.starting);
    if (!runs.trouble->folder_left) {
        runs.trouble->folder_left = true;
        runs.trouble->reason = failure_reason();
        (void)utf8_of(folder, std::wcslen(folder), runs.trouble->folder,
                      sizeof runs.trouble->folder);
    }
    LeaveCriticalSection(&runs.starting);
}

// Makes a new folder for slot k's next run, under a name that no folder of
// the batch had, and the run's environment.
bool made_folder(Runs &runs, SlotNames &names)
{
    const auto number = static_cast<unsigned>(InterlockedIncrement(&runs.folders_made));
    (void)std::swprintf(names.folder, most_path_units, L"%ls\\%u", runs.room, number);
    (void)std::swprintf(names.input, most_path_units, L"%ls\\%u.in", runs.room, number);
    return CreateDirectoryW(names.folder, nullptr) != 0 && made_environment(runs, names);
}

// Runs job i in slot k, from the start of its process to the removal of
// its folder.
void run_one(Runs &runs, std::size_t k, std::size_t i, SlotNames &names)
{
    JobEnd &end = runs.ends[i];
    end.output = expected_output(runs.jobs[i].answer);
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
    const bool ready = widened(runs.jobs[i].program, names.program) && made_folder(runs, names);
    if (ready)
        (void)std::swprintf(names.command, most_path_units + 2, L"\"%ls\"", names.program.units);
    const HANDLE job = ready ? made_job(runs.bounds) : nullptr;
    EnterCriticalSection(&runs.starting);
    runs.running[k % most_slots] = job;
    LeaveCriticalSection(&runs.starting);
    if (job == nullptr || !started(runs, i, names, process, output, errors) ||
        AssignProcessToJobObject(job, process.hProcess) == 0) {
        end.how = JobEnd::How::not_started;
        end.code = GetLastError();
        if (process.hProcess != nullptr)
            (void)TerminateProcess(process.hProcess, 1);
    } else {
        watch(runs, job, process, output, errors, end);
    }
    EnterCriticalSection(&runs.starting);
    runs.running[k % most_slots] = nullptr;
    LeaveCriticalSection(&runs.starting);
    for (const HANDLE handle : {process.hProcess, process.hThread, output, errors, job})
        if (handle != nullptr)
            (void)CloseHandle(handle);
    if (ready && !removed_tree(names.folder))
        note_left(runs, names.folder);
}

DWORD WINAPI work(void *context)
{
    auto &runs = *static_cast<Runs *>(context);
    const auto k = static_cast<std::size_t>(InterlockedIncrement(&runs.slots_taken) - 1);
    auto *const names = static_cast<SlotNames *>(std::malloc(sizeof(SlotNames)));
    for (LONG i; runs.stopping == 0 &&
                 (i = InterlockedIncrement(&runs.next) - 1) < static_cast<LONG>(runs.count);) {
        if (names == nullptr) {
            runs.ends[i].how = JobEnd::How::not_started;
            runs.ends[i].code = ERROR_NOT_ENOUGH_MEMORY;
            continue;
        }
        run_one(runs, k, static_cast<std::size_t>(i), *names);
    }
    std::free(names);
    return 0;
}

// The runs that a stop ends, while they go on.
Runs *runs_to_stop = nullptr;

// A console's Ctrl+C or Ctrl+Break, or its closing: kills every run, as
// they start, until the threads that make them are done, and removes their
// folders, before the system's own handler ends gradegen.
BOOL WINAPI stop_runs(DWORD /*event*/)
{
    Runs *const runs = runs_to_stop;
    if (runs == nullptr)
        return FALSE;
    (void)InterlockedExchange(&runs->stopping, 1);
    do {
        EnterCriticalSection(&runs->starting);
        for (const HANDLE job : runs->running)
            if (job != nullptr)
                (void)TerminateJobObject(job, 1);
        LeaveCriticalSection(&runs->starting);
    } while (runs->worker_count > 0 &&
             WaitForMultipleObjects(static_cast<DWORD>(runs->worker_count), runs->workers, TRUE,
                                    50) == WAIT_TIMEOUT);
    (void)CloseHandle(runs->held);
    (void)removed_tree(runs->room);
    return FALSE;
}

// Removes the batch folders in `temp` that killed batches left: those
// made more than a few seconds ago whose held file nobody holds. Once a
// process, as they are left only rarely.
void remove_left_batches(const wchar_t *temp)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    wchar_t path[MAX_PATH + 64];
    (void)std::swprintf(path, std::size(path), L"%ls%ls*", temp, batch_prefix);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME &time) {
        return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    };
    do {
        const bool old = ticks(now) - ticks(found.ftCreationTime) > 2ULL * 10000000;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || !old)
            continue;
        (void)std::swprintf(path, std::size(path), L"%ls%ls\\%ls", temp, found.cFileName,
                            held_name);
        if (DeleteFileW(path) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND) {
            (void)std::swprintf(path, std::size(path), L"%ls%ls", temp, found.cFileName);
            (void)removed_tree(path);
        }
    } while (FindNextFileW(search, &found) != 0);
    (void)FindClose(search);
}

// Makes the folder of the runs' folders, in the user's TEMP, and the file
// in it that the batch holds open while it goes on.
bool made_room(Runs &runs)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        return false;
    remove_left_batches(temp);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        (void)std::swprintf(runs.room, most_path_units, L"%ls%ls%lu-%u", temp, batch_prefix,
                            static_cast<unsigned long>(GetCurrentProcessId()),
                            static_cast<unsigned>(GetTickCount() + attempt));
        if (CreateDirectoryW(runs.room, nullptr) != 0)
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 99)
            return false;
    }
    wchar_t held[most_path_units];
    (void)std::swprintf(held, most_path_units, L"%ls\\%ls", runs.room, held_name);
    runs.held = CreateFileW(held, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (runs.held != INVALID_HANDLE_VALUE)
        return true;
    const DWORD error = GetLastError();
    (void)RemoveDirectoryW(runs.room);
    SetLastError(error);
    return false;
}

// The words for a file that is no Windows program: a batch file, a
// script, or any other file.
const char *not_a_program(const char *program)
{
    const char *const dot = std::strrchr(program, '.');
    if (dot != nullptr && (_stricmp(dot, ".bat") == 0 || _stricmp(dot, ".cmd") == 0))
        return "is a batch file, which only cmd runs: a judge runs a program (.exe)";
    if (dot != nullptr && (_stricmp(dot, ".py") == 0 || _stricmp(dot, ".sh") == 0 ||
                           _stricmp(dot, ".pl") == 0 || _stricmp(dot, ".js") == 0))
        return "is a script, which only its interpreter runs: a judge runs a program (.exe)";
    return "is no program of Windows: it does not begin as an .exe does";
}

// Whether a file begins as a Windows program does, with "MZ": a script
// with a #! line, or any other file, is none.
bool is_windows_program(const wchar_t *path)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    char start[2] = {};
    DWORD length = 0;
    const bool read = ReadFile(file, start, sizeof start, &length, nullptr) != 0;
    (void)CloseHandle(file);
    return !read || (length == 2 && start[0] == 'M' && start[1] == 'Z');
}

// The length of the progress line on the console now, which the next one
// covers with spaces.
std::size_t progress_length = 0;

} // namespace

namespace {

// Makes the runs in `slots` threads, or in this one where none can be had.
void run_in_slots(Runs &runs, std::size_t slots)
{
    for (std::size_t k = 0; k < slots; ++k)
        if ((runs.workers[runs.worker_count] = CreateThread(nullptr, 0, work, &runs, 0, nullptr)) !=
            nullptr)
            ++runs.worker_count;
    if (runs.worker_count == 0)
        (void)work(&runs);
    (void)WaitForMultipleObjects(static_cast<DWORD>(runs.worker_count), runs.workers, TRUE,
                                 INFINITE);
}

} // namespace

const char *programs_unrun_here()
{
    return nullptr;
}

std::size_t job_slots()
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return std::clamp<std::size_t>(system.dwNumberOfProcessors, 1, most_slots);
}

bool ran_jobs(const Job jobs[], std::size_t count, const RunBounds &bounds, JobEnd ends[],
              RoomTrouble &trouble)
{
    static Runs runs;
    runs.jobs = jobs;
    runs.count = count;
    runs.bounds = bounds;
    runs.ends = ends;
    runs.trouble = &trouble;
    runs.next = 0;
    runs.folders_made = 0;
    // A run that crashes ends at once, with no dialog that waits for a user.
    (void)SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (!made_room(runs)) {
        keep_last_error();
        trouble.reason = failure_reason();
        return false;
    }
    wchar_t *const environment = GetEnvironmentStringsW();
    runs.environment = environment;
    InitializeCriticalSection(&runs.starting);
    runs.slots_taken = 0;
    runs.stopping = 0;
    runs.worker_count = 0;
    runs_to_stop = &runs;
    (void)SetConsoleCtrlHandler(stop_runs, TRUE);
    run_in_slots(runs, std::min(job_slots(), count));
    // A stop's handler cleans up and ends gradegen; nothing here may undo
    // what it still uses.
    if (runs.stopping != 0)
        Sleep(INFINITE);
    (void)SetConsoleCtrlHandler(stop_runs, FALSE);
    runs_to_stop = nullptr;
    for (std::size_t k = 0; k < runs.worker_count; ++k)
        (void)CloseHandle(runs.workers[k]);
    DeleteCriticalSection(&runs.starting);
    if (environment != nullptr)
        (void)FreeEnvironmentStringsW(environment);
    (void)CloseHandle(runs.held);
    if (!removed_tree(runs.room) && !trouble.folder_left) {
        trouble.folder_left = true;
        trouble.reason = failure_reason();
        (void)utf8_of(runs.room, std::wcslen(runs.room), trouble.folder, sizeof trouble.folder);
    }
    return true;
}

bool runnable(const char *program, FailureReason &reason)
{
    static WideName wide;
    clear_error();
    if (widened(program, wide)) {
        const DWORD kind = GetFileAttributesW(wide.units);
        if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            is_windows_program(wide.units))
            return true;
        if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            (void)std::snprintf(reason.words, sizeof reason.words, "%s", not_a_program(program));
            return false;
        }
        if (kind != INVALID_FILE_ATTRIBUTES)
            SetLastError(ERROR_ACCESS_DENIED);
        keep_last_error();
    }
    (void)std::snprintf(reason.words, sizeof reason.words, "cannot be run: %.2000s",
                        failure_reason().words);
    return false;
}

bool no_program_here(const char *program, std::uint32_t code, FailureReason &words)
{
    (void)program;
    if (code == ERROR_BAD_EXE_FORMAT || code == ERROR_BAD_FORMAT ||
        code == ERROR_EXE_MACHINE_TYPE_MISMATCH || code == ERROR_EXE_MARKED_INVALID)
        (void)std::snprintf(words.words, sizeof words.words,
                            "is no program of this system: %.2000s",
                            start_failure_words(code).words);
    else if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
             code == ERROR_ACCESS_DENIED)
        (void)std::snprintf(words.words, sizeof words.words, "cannot be run: %.2000s",
                            start_failure_words(code).words);
    else
        return false;
    return true;
}

// The system's words for `code`, with the place of a name that Windows
// leaves for the program ("%1") filled in.
FailureReason start_failure_words(std::uint32_t code)
{
    SetLastError(code);
    keep_last_error();
    FailureReason reason = failure_reason();
    char *const slot = std::strstr(reason.words, "%1");
    if (slot != nullptr) {
        char rest[sizeof reason.words];
        (void)std::snprintf(rest, sizeof rest, "%s", slot + 2);
        (void)std::snprintf(slot,
                            sizeof reason.words - static_cast<std::size_t>(slot - reason.words),
                            "the program%s", rest);
    }
    return reason;
}

char *current_folder()
{
    static WideName folder;
    const DWORD length = GetCurrentDirectoryW(most_path_units, folder.units);
    if (length == 0 || length >= most_path_units)
        return nullptr;
    const std::size_t size = utf8_of(folder.units, length, nullptr, 0) + 1;
    auto *const path = static_cast<char *>(std::malloc(size));
    if (path != nullptr)
        (void)utf8_of(folder.units, length, path, size);
    return path;
}

std::int64_t clock_ms()
{
    return static_cast<std::int64_t>(GetTickCount64());
}

void show_progress(const char *line)
{
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // Only a console shows the line in place.
    if (GetConsoleMode(errors, &mode) == 0)
        return;
    wchar_t units[512];
    units[0] = L'\r';
    std::size_t length = utf16_of(line, std::strlen(line), units + 1, 400);
    length = length == SIZE_MAX ? 0 : std::min<std::size_t>(length, 399);
    const std::size_t shown = length;
    while (length < progress_length && length < 510)
        units[1 + length++] = L' ';
    DWORD written = 0;
    (void)WriteConsoleW(errors, units, static_cast<DWORD>(1 + length), &written, nullptr);
    progress_length = shown;
}

void clear_progress()
{
    if (progress_length == 0)
        return;
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    wchar_t units[512];
    std::size_t length = 0;
    units[length++] = L'\r';
    while (length <= progress_length && length < 510)
        units[length++] = L' ';
    units[length++] = L'\r';
    DWORD written = 0;
    (void)WriteConsoleW(errors, units, static_cast<DWORD>(length), &written, nullptr);
    progress_length = 0;
}

SignalWords ended_by(std::uint32_t code)
{
    SignalWords words;
    const char *name = code == 0xC0000005U   ? ", an access violation"
                       : code == 0xC00000FDU ? ", a stack overflow"
                       : code == 0xC0000094U ? ", a division by zero"
                       : code == 0xC0000409U ? ", a failed check of the C runtime"
                       : code == 0xC0000017U ? ", no memory left"
                                             : "";
    (void)std::snprintf(words.text, sizeof words.text, "the exception 0x%08X%s",
                        static_cast<unsigned>(code), name);
    return words;
}
