// Runs of a setter's program, each on one test, as a judge makes them: only
// the program named, with no shell; standard input the test, opened
// read-only; its output read through a pipe and bounded; in a process group
// (a job object on Windows) of its own, killed with its children at the
// time limit and when it ends; in an empty folder of its own, removed
// after; with bounded memory. Runs are spread over the cores.
// jobs_posix.cpp and jobs_windows.cpp each give all of it.
#pragma once

#include "platform.h"
#include "program_output.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The bounds of every run.
constexpr std::uint64_t output_bound = std::uint64_t{1} << 20;
#define OUTPUT_BOUND_IN_WORDS "1 MiB"
constexpr std::uint64_t memory_bound = std::uint64_t{1} << 30;
#define MEMORY_BOUND_IN_WORDS "1 GiB"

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
        time_limit,
        output_bound,
        // It could not be started: `code` is the system's error.
        not_started,
    };
    How how = How::printed;
    std::uint32_t code = 0;
    ProgramOutput output;
    // The most memory that it held at once, in bytes, where the system
    // tells it.
    std::uint64_t peak_memory = 0;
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

// Runs the jobs, at most job_slots() at once, and puts how each ended into
// `ends`, in order. A stop (an interrupt, a termination) kills every run
// and removes its folder before it ends gradegen. False, with the system's
// reason in `reason`, where no folder for the runs can be made.
bool ran_jobs(const Job jobs[], std::size_t count, std::uint32_t time_limit_ms, JobEnd ends[],
              FailureReason &reason);

// The system's words for why a run could not be started.
FailureReason start_failure_words(std::uint32_t code);

// Whether `program` is a file that can be run; where not, the system's
// reason is in `reason`.
bool runnable(const char *program, FailureReason &reason);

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
