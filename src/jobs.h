// Runs of a setter's program, each on one test, as a judge makes them: only
// the program named, with no shell; standard input the test's own bytes,
// in a file that gradegen opened read-only; its output read through a pipe
// and bounded; its processor time and resident memory counted and bounded,
// and its wall-clock time bounded for a program that waits; in a process
// group (a job object on Windows) of its own, every process of which ends
// with it; in an empty folder of its own, which TMPDIR names, removed after.
// Runs are spread over the cores.
// jobs_posix.cpp and jobs_windows.cpp each give all of it.
#pragma once

#include "platform.h"
#include "program_output.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bound on what a run prints.
constexpr std::uint64_t output_bound = std::uint64_t{1} << 20;
#define OUTPUT_BOUND_IN_WORDS "1 MiB"

// The bounds of a batch of runs: the processor time and the resident
// memory that judges bound, and the wall-clock time after which a run that
// sleeps or waits is ended.
struct RunBounds {
    std::uint32_t time_limit_ms;
    std::uint64_t memory_limit;
    std::uint32_t wall_bound_ms;
};

// The bounds that judges set for the limits given: the wall-clock bound is
// twice the time limit, and a second.
constexpr RunBounds judges_bounds(std::uint32_t time_limit_ms, std::uint32_t memory_limit_mib)
{
    return {time_limit_ms, std::uint64_t{memory_limit_mib} << 20, 2 * time_limit_ms + 1000};
}

struct Job {
    // The program, as the system finds it from where the user stands.
    const char *program;
    // The test, and its reference answer.
    std::string_view input;
    std::int64_t answer;
};

// How a run ended.
struct JobEnd {
    enum class How {
        // It ended with status 0; `output` tells whether it was right.
        printed,
        // It ended with another status, which `code` holds.
        exit_status,
        // A signal ended it (an exception on Windows): `code`.
        signal,
        // Its processor time passed the time limit.
        time_limit,
        // It was still there at the wall-clock bound, sleeping or waiting.
        wall_bound,
        memory_limit,
        output_bound,
        // It could not be started, for a reason of the system (`code`),
        // which is gradegen's failure, not the program's.
        not_started,
    };
    How how = How::printed;
    std::uint32_t code = 0;
    ProgramOutput output;
    // The most resident memory that it held at once, in bytes, and the
    // processor time that it took, where the system tells them.
    std::uint64_t peak_memory = 0;
    std::uint32_t processor_ms = 0;
    // The start of what it wrote on its standard error, kept for its line.
    char errors[72] = {};
    std::size_t errors_length = 0;
};

// Keeps what of `length` bytes that a run wrote on its standard error
// still fits in `end.errors`.
inline void take_errors(JobEnd &end, const char *bytes, std::size_t length)
{
    const std::size_t room = sizeof end.errors - 1 - end.errors_length;
    const std::size_t kept = length < room ? length : room;
    for (std::size_t i = 0; i < kept; ++i)
        end.errors[end.errors_length++] = bytes[i];
}

// Why this platform runs no setter's program, or null where it runs them.
const char *programs_unrun_here();

// How many runs go at once: the cores that the program may use.
std::size_t job_slots();

// What went wrong with the runs' folders, which is gradegen's failure:
// why none could be made, or the first one that could not be removed.
struct RoomTrouble {
    FailureReason reason;
    bool folder_left = false;
    char folder[4200] = {};
};

// Runs the jobs, at most job_slots() at once, and puts how each ended into
// `ends`, in order. A stop (an interrupt, a termination) kills every run
// and removes its folder before it ends gradegen. False, with the system's
// reason in `trouble`, where no folder for the runs can be made; a folder
// that a run left and that cannot be removed is in `trouble` too, and no
// run is made in it again.
bool ran_jobs(const Job jobs[], std::size_t count, const RunBounds &bounds, JobEnd ends[],
              RoomTrouble &trouble);

// The system's words for why a run could not be started.
FailureReason start_failure_words(std::uint32_t code);

// Whether `program` is a file that can be run; where not, the reason, in
// words that follow its name, is in `reason`.
bool runnable(const char *program, FailureReason &reason);

// Where `program` could not be started with the system's error `code`:
// whether the fault is the program's (it is no program of this system),
// and then the words that follow its name, as in "is a script without a
// #! line". False where the reason is the system's own (no process, no
// memory, no space).
bool no_program_here(const char *program, std::uint32_t code, FailureReason &words);

// The folder where the user stands, as a path from a root, owned by the
// caller (free()); null where it cannot be had.
char *current_folder();

// A clock for how long a wait has taken, in milliseconds.
std::int64_t clock_ms();

// Shows `line` on standard error where it is a terminal, in place of the
// line shown before, as how far a long wait has come; clear_progress()
// takes it away, so that it leaves no trace. Elsewhere nothing is shown.
void show_progress(const char *line);
void clear_progress();

// The words of what ended a program with `code` (JobEnd::How::signal), as
// "it ended by" takes them: "signal SIGSEGV", or on Windows the exception
// and what it means.
struct SignalWords {
    char text[96];
};
SignalWords ended_by(std::uint32_t code);
