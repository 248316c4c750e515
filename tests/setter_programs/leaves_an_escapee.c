/* Right, but leaves a child that escapes its process group, as ESCAPE_BY
   says: "setsid" (a child in a session of its own, which keeps the output
   open), "daemon" (daemon(3)) or "double_fork" (a grandchild whose parent
   ends at once). The child writes its process id to the file that
   CHILD_PIDS names and waits a minute. On Windows it is right alone. */
#include "answer_right.h"
#include "note_pid.h"

#include <stdlib.h>
#include <string.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

static void wait_noted(void)
{
    note_pid((long)getpid());
    sleep(60);
    _exit(0);
}

static void escape(const char *how)
{
    pid_t child;
    if (strcmp(how, "daemon") == 0) {
        if (fork() == 0 && daemon(1, 0) == 0)
            wait_noted();
        return;
    }
    child = fork();
    if (child != 0) {
        if (child > 0 && strcmp(how, "double_fork") == 0)
            waitpid(child, NULL, 0);
        return;
    }
    if (strcmp(how, "double_fork") == 0) {
        if (fork() == 0)
            wait_noted();
        _exit(0);
    }
    setsid();
    wait_noted();
}
#endif

int main(void)
{
#ifndef _WIN32
    const char *how = getenv("ESCAPE_BY");
    int answered;
    fflush(stdout);
    escape(how != NULL ? how : "setsid");
    answered = answer_right();
    fflush(stdout);
    return answered;
#else
    return answer_right();
#endif
}
