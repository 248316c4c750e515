/* Prints the answer's digit 1 without end. */
#include <stdio.h>

int main(void)
{
    for (;;)
        fputs("1 ", stdout);
}
