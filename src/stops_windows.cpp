// The stops of gradegen.exe: a console's Ctrl+C ends the run through its
// console control handler, which gradegen leaves as it is.
#include "stops.h"

#include <stdlib.h>

void catch_stops() {}

void start_of_file() {}

int end_of_file()
{
    return 0;
}

void hold_off_stops(bool /*holding_off*/) {}

int stop_to_honour()
{
    return 0;
}

void undo_at_stop(void (* /*undo*/)()) {}

void end_by_stop(int signal)
{
    _exit(128 + signal);
}

bool stops_silently(int /*signal*/)
{
    return false;
}

const char *stop_words(int /*signal*/)
{
    return "Stopped";
}
