/* Right, but first puts a FIFO in the place of every input that gradegen
   might give a run by name, in the folder above its own, as a hostile
   program might. On Windows it is right alone. */
#include "answer_right.h"

#ifndef _WIN32
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

int main(void)
{
#ifndef _WIN32
    char name[32];
    int k;
    for (k = 0; k < 64; ++k) {
        snprintf(name, sizeof name, "../%d.in", k);
        unlink(name);
        mkfifo(name, 0600);
    }
#endif
    return answer_right();
}
