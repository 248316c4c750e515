/* Right, but starts a child that outlives it, holding its output. On POSIX
   systems the child is forked, and its process id written to the file that
   CHILD_PIDS names; on Windows the program starts itself again with the
   word "child", which waits a minute. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifdef _WIN32
static void leave_a_child(void)
{
    wchar_t self[MAX_PATH];
    wchar_t command[MAX_PATH + 16];
    STARTUPINFOW start;
    PROCESS_INFORMATION process;
    if (GetModuleFileNameW(NULL, self, MAX_PATH) == 0)
        return;
    swprintf(command, MAX_PATH + 16, L"\"%ls\" child", self);
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    if (CreateProcessW(self, command, NULL, NULL, TRUE, 0, NULL, NULL, &start, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
#else
static void leave_a_child(void)
{
    pid_t child = fork();
    if (child == 0) {
        sleep(60);
        exit(0);
    }
    const char *pids = getenv("CHILD_PIDS");
    if (pids != NULL) {
        FILE *file = fopen(pids, "a");
        if (file != NULL) {
            fprintf(file, "%ld\n", (long)child);
            fclose(file);
        }
    }
}
#endif

int main(int argc, char **argv)
{
    int n, j;
    long long a[15], b[15], total = 0;
    if (argc > 1 && strcmp(argv[1], "child") == 0) {
#ifdef _WIN32
        Sleep(60000);
#endif
        return 0;
    }
    leave_a_child();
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
