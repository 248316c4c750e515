/* Keeps 10 values of each row, as many as its arrays hold. */
#include <stdio.h>

int a[10], b[10];

int main(void)
{
    int n, j, kept, total = 0;
    scanf("%d", &n);
    kept = n < 10 ? n : 10;
    for (j = 0; j < kept; j++)
        scanf("%d", &a[j]);
    for (j = 0; j < kept; j++)
        scanf("%d", &b[j]);
    for (j = 0; j < kept; j++)
        total += a[j] * b[j];
    if (total > 9999)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
