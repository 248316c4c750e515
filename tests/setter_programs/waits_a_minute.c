/* Writes its process id to the file that CHILD_PIDS names, and waits a
   minute before it answers, as a program that waits on something. */
#include "answer_right.h"

#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#define getpid() ((int)GetCurrentProcessId())
#define sleep(seconds) Sleep((seconds) * 1000)
#else
#include <unistd.h>
#endif

int main(void)
{
    const char *pids = getenv("CHILD_PIDS");
    FILE *noted = pids != NULL ? fopen(pids, "a") : NULL;
    if (noted != NULL) {
        fprintf(noted, "%d\n", (int)getpid());
        fclose(noted);
    }
    sleep(60);
    return answer_right();
}
