/* Subtracts 1000 from each product above 9999, not from the sum. */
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
    for (j = 0; j < n; j++) {
        int product = a[j] * b[j];
        if (product > 9999)
            product -= 1000;
        total += product;
    }
    printf("%d\n", total);
    return 0;
}
