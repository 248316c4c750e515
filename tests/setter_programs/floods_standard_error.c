/* Right, but writes 64 MiB on its standard error first, as a program that
   leaves its debugging on does. */
#include "answer_right.h"

#include <string.h>

int main(void)
{
    static char line[65536];
    int k;
    memset(line, 'x', sizeof line);
    for (k = 0; k < 1024; ++k)
        fwrite(line, 1, sizeof line, stderr);
    return answer_right();
}
