// The signals that ask a run to stop: an interrupt from the terminal, a
// termination, a hang-up, a quit, and a write to a pipe that nothing reads. stops_posix.cpp and
// stops_windows.cpp give them.
#pragma once

// Takes over the stops, but for those that the run was started to ignore.
// A stop ends the run at once, as it would have, unless the run holds it
// off (below): then it waits for the next point where the run may stop,
// which stop_to_honour() tells.
void catch_stops();

// Holds off a stop while a file is written, so that the file is left as
// it was or complete. end_of_file() gives the stop that came meanwhile,
// or 0.
void start_of_file();
int end_of_file();

// Holds off a stop, or lets it end the run at once again, while the run
// holds a file that it must remove before it ends.
void hold_off_stops(bool holding_off);

// The stop that came while it was held off, where the run may stop now
// (outside a file); 0 otherwise.
int stop_to_honour();

// What a stop that the run held off must undo before it ends the run, or
// null: one thing at a time.
void undo_at_stop(void (*undo)());

// Ends the run by `signal`, as the signal ends a process, once what the
// stop must undo is undone.
[[noreturn]] void end_by_stop(int signal);

// Whether a stop ends the run without a word, as a closed pipe ends other
// tools: nothing may read what the run would say.
bool stops_silently(int signal);

// The words of a signal that asked the run to stop and that a message
// names, such as "Terminated".
const char *stop_words(int signal);
