/* Prints 500 followed by the bytes 0, 1 and 2, as one word: wrong
   everywhere, and on the first of the ten tests only by those bytes. */
#include <stdio.h>

int main(void)
{
    fwrite("500\0\1\2\n", 1, 7, stdout);
    return 0;
}
