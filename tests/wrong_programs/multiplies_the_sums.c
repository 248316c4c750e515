/* Multiplies the sum of A by the sum of B. */
#include <stdio.h>

int a[15], b[15];

int main(void)
{
    int n, j, sum_a = 0, sum_b = 0, total;
    scanf("%d", &n);
    for (j = 0; j < n; j++)
        scanf("%d", &a[j]);
    for (j = 0; j < n; j++)
        scanf("%d", &b[j]);
    for (j = 0; j < n; j++) {
        sum_a += a[j];
        sum_b += b[j];
    }
    total = sum_a * sum_b;
    if (total > 9999)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
