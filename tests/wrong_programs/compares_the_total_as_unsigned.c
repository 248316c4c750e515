/* Compares the sum with 9999 as an unsigned value. */
#include <stdio.h>

int a[15], b[15];

int main(void)
{
    int n, j, total = 0;
    scanf("%d", &n);
    for (j = 0; j < n; j++)
        scanf("%d", &a[j]);
    for (j = 0; j < n; j++)
        scanf("%d", &b[j]);
    for (j = 0; j < n; j++)
        total += a[j] * b[j];
    if ((unsigned)total > 9999u)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
