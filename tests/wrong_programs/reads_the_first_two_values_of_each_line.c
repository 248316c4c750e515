/* Reads each row as a line, and takes its first two values. */
#include <stdio.h>

int main(void)
{
    char line[512];
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0, total;
    fgets(line, sizeof line, stdin);
    fgets(line, sizeof line, stdin);
    sscanf(line, "%d %d", &a1, &a2);
    fgets(line, sizeof line, stdin);
    sscanf(line, "%d %d", &b1, &b2);
    total = a1 * b1 + a2 * b2;
    if (total > 9999)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
