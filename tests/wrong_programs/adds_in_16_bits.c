/* Keeps the sum in a short. */
#include <stdio.h>

int a[15], b[15];

int main(void)
{
    int n, j, result;
    short total = 0;
    scanf("%d", &n);
    for (j = 0; j < n; j++)
        scanf("%d", &a[j]);
    for (j = 0; j < n; j++)
        scanf("%d", &b[j]);
    for (j = 0; j < n; j++)
        total += (short)(a[j] * b[j]);
    result = total;
    if (result > 9999)
        result -= 1000;
    printf("%d\n", result);
    return 0;
}
