/* Notes the process id of the caller in the file that CHILD_PIDS names,
   where the tests look for the processes that a run left. */
#include <stdio.h>
#include <stdlib.h>

static void note_pid(long pid)
{
    const char *pids = getenv("CHILD_PIDS");
    FILE *noted = pids != NULL ? fopen(pids, "a") : NULL;
    if (noted != NULL) {
        fprintf(noted, "%ld\n", pid);
        fclose(noted);
    }
}
