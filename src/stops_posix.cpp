// The stops of a run on POSIX systems. The handler only notes a stop or
// ends the run with it, as only calls that POSIX lets a handler make are
// made there; whatever a stop must undo is undone by the run itself, at the
// next point where it may stop.
#include "stops.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

// The state that the handler shares with the run.
static volatile std::sig_atomic_t in_file = 0;
static volatile std::sig_atomic_t holding_off = 0;
static volatile std::sig_atomic_t stop_came = 0;

extern "C" void note_stop(int signal)
{
    if (in_file == 0 && holding_off == 0) {
        (void)std::signal(signal, SIG_DFL);
        (void)std::raise(signal);
        return;
    }
    stop_came = signal;
}

void catch_stops()
{
    // Without SA_RESTART, so that a stop cuts a wait for a lock short.
    struct sigaction action {};
    action.sa_handler = note_stop;
    (void)sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction before {};
        if (sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN)
            (void)sigaction(signal, &before, nullptr);
    }
}

void start_of_file()
{
    in_file = 1;
}

int end_of_file()
{
    in_file = 0;
    return stop_came;
}

void hold_off_stops(bool off)
{
    holding_off = off ? 1 : 0;
}

int stop_to_honour()
{
    return in_file == 0 ? stop_came : 0;
}

// Called by the run, never by the handler.
static void (*to_undo)() = nullptr;

void undo_at_stop(void (*undo)())
{
    to_undo = undo;
}

void end_by_stop(int signal)
{
    if (to_undo != nullptr)
        to_undo();
    (void)std::signal(signal, SIG_DFL);
    sigset_t only{};
    (void)sigemptyset(&only);
    (void)sigaddset(&only, signal);
    (void)sigprocmask(SIG_UNBLOCK, &only, nullptr);
    (void)std::raise(signal);
    // Where the signal cannot end the run, the status that a shell gives
    // for it.
    _exit(128 + signal);
}

bool stops_silently(int signal)
{
    return signal == SIGPIPE;
}

// In the C library's words for them.
const char *stop_words(int signal)
{
    switch (signal) {
    case SIGINT:
        return "Interrupt";
    case SIGTERM:
        return "Terminated";
    case SIGQUIT:
        return "Quit";
    default:
        return "Hangup";
    }
}
