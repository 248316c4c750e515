/* Prints how many CR bytes its input holds, read as bytes: a judge that
   feeds the test's own file shows them all. */
#include <stdio.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(void)
{
    int c, count = 0;
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    while ((c = getchar()) != EOF)
        count += c == '\r';
    printf("%d\n", count);
    return 0;
}
