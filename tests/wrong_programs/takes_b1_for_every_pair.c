/* Multiplies every value of A by the first of B. */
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
        total += a[j] * b[0];
    if (total > 9999)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
