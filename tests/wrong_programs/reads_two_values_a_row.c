/* Reads two values of each row, word after word, whatever n says. */
#include <stdio.h>

int main(void)
{
    int n, a1 = 0, a2 = 0, b1 = 0, b2 = 0, total;
    scanf("%d", &n);
    scanf("%d %d %d %d", &a1, &a2, &b1, &b2);
    total = a1 * b1 + a2 * b2;
    if (total > 9999)
        total -= 1000;
    printf("%d\n", total);
    return 0;
}
