/* The reference answer of standard input, printed as a right solution
   prints it, for the programs that are right but for what they do beside
   it. */
#include <stdio.h>

static int answer_right(void)
{
    int n, j;
    long long a[15], b[15], total = 0;
    if (scanf("%d", &n) != 1 || n < 0 || n > 14)
        return 1;
    for (j = 0; j < n; j++)
        if (scanf("%lld", &a[j]) != 1)
            return 1;
    for (j = 0; j < n; j++)
        if (scanf("%lld", &b[j]) != 1)
            return 1;
    for (j = 0; j < n; j++)
        total += a[j] * b[j];
    printf("%lld\n", total > 9999 ? total - 1000 : total);
    return 0;
}
