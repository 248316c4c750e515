/* Writes its process id to the file that CHILD_PIDS names, and waits a
   minute before it answers, as a program that waits on something. */
#include "answer_right.h"
#include "note_pid.h"

#ifdef _WIN32
#include <windows.h>
#define getpid() GetCurrentProcessId()
#define sleep(seconds) Sleep((seconds) * 1000)
#else
#include <unistd.h>
#endif

int main(void)
{
    note_pid((long)getpid());
    sleep(60);
    return answer_right();
}
