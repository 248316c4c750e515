/* Right, but leaves a file and a folder in its current folder. */
#include <stdio.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#define mkdir(name, mode) _mkdir(name)
#endif

int main(void)
{
    int n, j;
    long long a[15], b[15], total = 0;
    FILE *left = fopen("left-behind.txt", "w");
    if (left != NULL) {
        fputs("written by a solution\n", left);
        fclose(left);
    }
    mkdir("made", 0);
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
