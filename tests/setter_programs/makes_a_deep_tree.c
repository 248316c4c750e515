/* Right, but first makes 100 folders, each in the one before, in its
   current folder, with a file in the deepest. */
#include "answer_right.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#define mkdir(name, mode) _mkdir(name)
#define chdir _chdir
#else
#include <unistd.h>
#endif

int main(void)
{
    int depth;
    FILE *file;
    for (depth = 0; depth < 100; ++depth)
        if (mkdir("deeper", 0700) != 0 || chdir("deeper") != 0)
            break;
    file = fopen("deepest.txt", "w");
    if (file != NULL)
        fclose(file);
    return answer_right();
}
