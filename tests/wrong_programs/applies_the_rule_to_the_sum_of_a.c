/* Tests the sum of A against 9999, not the sum of the products. */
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
    int sum_a = 0;
    for (j = 0; j < n; j++) {
        total += a[j] * b[j];
        sum_a += a[j];
    }
    if (sum_a > 9999)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
