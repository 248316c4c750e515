// Runs of a setter's program on Windows. Each run is a process in a job
// object of its own, which holds every process that it starts, kills them
// all at once, and kills them when gradegen's handle to it closes, however
// gradegen ends. A thread for each slot makes its runs one after another;
// a thread for each run reads its output.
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

// What the runs share: the jobs, the folder that holds the runs' folders,
// and the lock that keeps handles inheritable only while one run starts, so
// that no run inherits another's pipe and keeps it open.
struct Runs {
    const Job *jobs = nullptr;
    std::size_t count = 0;
    std::uint32_t time_limit_ms = 0;
    JobEnd *ends = nullptr;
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
};

// One slot's room for its names, large for a thread's stack.
struct SlotNames {
    wchar_t folder[most_path_units];
    wchar_t input[most_path_units];
    wchar_t command[most_path_units + 2];
    WideName program;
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
    char bytes[512];
    DWORD length = 0;
    while (ReadFile(reader.pipe, bytes, sizeof bytes, &length, nullptr) != 0 && length > 0)
        take_errors(*reader.end, bytes, length);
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

// Removes a folder and whatever a run left in it; a link is removed, never
// followed.
void remove_tree(const wchar_t *folder)
{
    auto *const pattern = static_cast<wchar_t *>(std::malloc(most_path_units * sizeof(wchar_t)));
    if (pattern == nullptr)
        return;
    (void)std::swprintf(pattern, most_path_units, L"%ls\\*", folder);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern, &found);
    std::free(pattern);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0)
                continue;
            auto *const path =
                static_cast<wchar_t *>(std::malloc(most_path_units * sizeof(wchar_t)));
            if (path == nullptr)
                break;
            (void)std::swprintf(path, most_path_units, L"%ls\\%ls", folder, found.cFileName);
            (void)SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
            const DWORD kind = found.dwFileAttributes;
            if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (kind & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                remove_tree(path);
            else if ((kind & FILE_ATTRIBUTE_DIRECTORY) != 0)
                (void)RemoveDirectoryW(path);
            else
                (void)DeleteFileW(path);
            std::free(path);
        } while (FindNextFileW(search, &found) != 0);
        (void)FindClose(search);
    }
    (void)RemoveDirectoryW(folder);
}

// The job object that holds a run: killed when its last handle closes, with
// a bound on each process's memory, and no dialog for a crash.
HANDLE made_job()
{
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                              JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION |
                                              JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    limits.ProcessMemoryLimit = static_cast<SIZE_T>(memory_bound);
    (void)SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// Writes the job's input into its file; false where it cannot.
bool wrote_input(const wchar_t *path, const Job &job)
{
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, job.input.data(), static_cast<DWORD>(job.input.size()),
                                 &written, nullptr) != 0 &&
                       written == job.input.size();
    (void)CloseHandle(file);
    return whole;
}

// Starts the run suspended, its standard input the input file, its output
// the write end of one pipe, its errors of another: the handles are made
// inheritable, and given, only while the lock is held. The pipes' read ends
// are in `output` and `errors`.
bool started(Runs &runs, SlotNames &names, PROCESS_INFORMATION &process, HANDLE &output,
             HANDLE &errors)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    EnterCriticalSection(&runs.starting);
    HANDLE input = CreateFileW(names.input, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
                                  CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, names.folder,
                                  &start, &process) != 0;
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

// How a run ended, from its exit code: an exception's code is one of
// NTSTATUS's errors, above 0xC0000000.
void note_end(JobEnd &end, DWORD code, bool timed_out, bool past_bound)
{
    end.code = code;
    if (past_bound)
        end.how = JobEnd::How::output_bound;
    else if (timed_out)
        end.how = JobEnd::How::time_limit;
    else if (code >= 0xC0000000U)
        end.how = JobEnd::How::signal;
    else
        end.how = code == 0 ? JobEnd::How::printed : JobEnd::How::exit_status;
}

// Waits for a started run to end, or to pass its time, reading what it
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
    const bool timed_out =
        WaitForSingleObject(process.hProcess, runs.time_limit_ms) == WAIT_TIMEOUT;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION used{};
    if (QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &used, sizeof used,
                                  nullptr) != 0)
        end.peak_memory = used.PeakProcessMemoryUsed;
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
    note_end(end, code, timed_out, reader.past_bound);
}

// Runs job i in slot k, from the start of its process to the removal of
// its folder.
void run_one(Runs &runs, std::size_t k, std::size_t i, SlotNames &names)
{
    JobEnd &end = runs.ends[i];
    end.output = expected_output(runs.jobs[i].answer);
    (void)std::swprintf(names.folder, most_path_units, L"%ls\\%zu", runs.room, k);
    (void)std::swprintf(names.input, most_path_units, L"%ls\\%zu.in", runs.room, k);
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
    HANDLE errors = nullptr;
    const bool ready = widened(runs.jobs[i].program, names.program) &&
                       CreateDirectoryW(names.folder, nullptr) != 0 &&
                       wrote_input(names.input, runs.jobs[i]);
    if (ready)
        (void)std::swprintf(names.command, most_path_units + 2, L"\"%ls\"", names.program.units);
    const HANDLE job = ready ? made_job() : nullptr;
    EnterCriticalSection(&runs.starting);
    runs.running[k % most_slots] = job;
    LeaveCriticalSection(&runs.starting);
    if (job == nullptr || !started(runs, names, process, output, errors) ||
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
    (void)DeleteFileW(names.input);
    remove_tree(names.folder);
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
    remove_tree(runs->room);
    return FALSE;
}

// Makes the folder of the runs' folders, in the user's TEMP.
bool made_room(Runs &runs)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        return false;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        (void)std::swprintf(runs.room, most_path_units, L"%lsgradegen-%lu-%u", temp,
                            static_cast<unsigned long>(GetCurrentProcessId()),
                            static_cast<unsigned>(GetTickCount() + attempt));
        if (CreateDirectoryW(runs.room, nullptr) != 0)
            return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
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

bool ran_jobs(const Job jobs[], std::size_t count, std::uint32_t time_limit_ms, JobEnd ends[],
              FailureReason &reason)
{
    static Runs runs;
    runs.jobs = jobs;
    runs.count = count;
    runs.time_limit_ms = time_limit_ms;
    runs.ends = ends;
    runs.next = 0;
    // A run that crashes ends at once, with no dialog that waits for a user.
    (void)SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (!made_room(runs)) {
        keep_last_error();
        reason = failure_reason();
        return false;
    }
    InitializeCriticalSection(&runs.starting);
    runs.slots_taken = 0;
    runs.stopping = 0;
    runs.worker_count = 0;
    runs_to_stop = &runs;
    (void)SetConsoleCtrlHandler(stop_runs, TRUE);
    const std::size_t slots = std::min(job_slots(), count);
    for (std::size_t k = 0; k < slots; ++k)
        if ((runs.workers[runs.worker_count] = CreateThread(nullptr, 0, work, &runs, 0, nullptr)) !=
            nullptr)
            ++runs.worker_count;
    if (runs.worker_count == 0)
        (void)work(&runs);
    (void)WaitForMultipleObjects(static_cast<DWORD>(runs.worker_count), runs.workers, TRUE,
                                 INFINITE);
    // A stop's handler cleans up and ends gradegen; nothing here may undo
    // what it still uses.
    if (runs.stopping != 0)
        Sleep(INFINITE);
    (void)SetConsoleCtrlHandler(stop_runs, FALSE);
    runs_to_stop = nullptr;
    for (std::size_t k = 0; k < runs.worker_count; ++k)
        (void)CloseHandle(runs.workers[k]);
    DeleteCriticalSection(&runs.starting);
    remove_tree(runs.room);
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
        if (kind != INVALID_FILE_ATTRIBUTES)
            SetLastError((kind & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ERROR_ACCESS_DENIED
                                                                : ERROR_BAD_FORMAT);
        keep_last_error();
    }
    reason = failure_reason();
    return false;
}

FailureReason start_failure_words(std::uint32_t code)
{
    SetLastError(code);
    keep_last_error();
    return failure_reason();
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
