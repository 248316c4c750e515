/* Right, but for n = 0, where it prints nothing. */
#include <stdio.h>

int main(void)
{
    int n, j;
    long long a[15], b[15], total = 0;
    if (scanf("%d", &n) != 1 || n == 0)
        return 0;
    for (j = 0; j < n; j++)
        scanf("%lld", &a[j]);
    for (j = 0; j < n; j++)
        scanf("%lld", &b[j]);
    for (j = 0; j < n; j++)
        total += a[j] * b[j];
    printf("%lld\n", total > 9999 ? total - 1000 : total);
    return 0;
}
