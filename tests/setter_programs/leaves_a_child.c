/* Right, but starts a child that outlives it, holding its output, and
   writes the child's process id to the file that CHILD_PIDS names. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(void)
{
    int n, j;
    long long a[15], b[15], total = 0;
    pid_t child = fork();
    if (child == 0) {
        sleep(60);
        return 0;
    }
    const char *pids = getenv("CHILD_PIDS");
    if (pids != NULL) {
        FILE *file = fopen(pids, "a");
        if (file != NULL) {
            fprintf(file, "%ld\n", (long)child);
            fclose(file);
        }
    }
    scanf("%d", &n);
    for (j = 0; j < n; j++)
        scanf("%lld", &a[j]);
    for (j = 0; j < n; j++)
        scanf("%lld", &b[j]);
    for (j = 0; j < n; j++)
        total += a[j] * b[j];
    printf("%lld\n", total > 9999 ? total - 1000 : total);
    return 0;
}
