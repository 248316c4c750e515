// Runs of a setter's program on Windows, which gradegen does not make yet:
// --wrong and --right are refused there before anything runs (see
// programs_unrun_here()), so that no run is claimed that was not made.
#include "jobs.h"

#include <cstdio>
#include <cstdlib>

const char *programs_unrun_here()
{
    return "--wrong and --right run programs on POSIX systems alone, as yet: nothing was run";
}

std::size_t job_slots()
{
    return 1;
}

bool ran_jobs(const Job * /*jobs*/, std::size_t /*count*/, std::uint32_t /*time_limit_ms*/,
              JobEnd * /*ends*/, FailureReason &reason)
{
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", programs_unrun_here());
    return false;
}

bool runnable(const char * /*program*/, FailureReason &reason)
{
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", programs_unrun_here());
    return false;
}

FailureReason start_failure_words(std::uint32_t /*code*/)
{
    FailureReason reason;
    (void)std::snprintf(reason.words, sizeof reason.words, "%s", programs_unrun_here());
    return reason;
}

char *current_folder()
{
    return nullptr;
}

// No run is made here, so no wait is long.
std::int64_t clock_ms()
{
    return 0;
}

void show_progress(const char * /*line*/) {}

void clear_progress() {}

SignalWords signal_words(std::uint32_t code)
{
    SignalWords words;
    (void)std::snprintf(words.text, sizeof words.text, "0x%08X", static_cast<unsigned>(code));
    return words;
}
