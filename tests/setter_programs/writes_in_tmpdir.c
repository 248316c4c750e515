/* Right, but leaves a file in the folder of temporary files that its
   environment names, and in its home. */
#include "answer_right.h"

#include <stdlib.h>
#include <string.h>

static void leave_in(const char *variable)
{
    const char *folder = getenv(variable);
    char path[4096];
    FILE *file;
    if (folder == NULL || strlen(folder) > sizeof path - 32)
        return;
    snprintf(path, sizeof path, "%s/left-by-a-run-%d", folder, rand());
    file = fopen(path, "w");
    if (file != NULL) {
        fputs("left\n", file);
        fclose(file);
    }
}

int main(void)
{
    leave_in("TMPDIR");
    leave_in("TMP");
    leave_in("TEMP");
    leave_in("HOME");
    return answer_right();
}
