/* The reference answer, as a setter writes it. */
#include <stdio.h>

int main(void)
{
    int n, j;
    long long a[15], b[15], total = 0;
    if (scanf("%d", &n) != 1)
        return 1;
    for (j = 0; j < n; j++)
        if (scanf("%lld", &a[j]) != 1)
            return 1;
    for (j = 0; j < n; j++)
        if (scanf("%lld", &b[j]) != 1)
            return 1;
    for (j = 0; j < n; j++)
        total += a[j] * b[j];
    if (total > 9999)
        total -= 1000;
    printf("%lld\n", total);
    return 0;
}
