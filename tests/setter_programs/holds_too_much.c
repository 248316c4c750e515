/* On the first of the ten tests (n = 2, A = 3 2), takes memory 64 MiB at a
   time, using each piece, until no more is given, as a solution whose table
   grows without end, up to 1.5 GiB; then says so on standard error and
   gives up. Other inputs it answers 0, so that only one of the runs, which
   go side by side, holds so much memory. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    int n = 0, a1 = 0, a2 = 0;
    if (scanf("%d %d %d", &n, &a1, &a2) != 3 || n != 2 || a1 != 3 || a2 != 2) {
        puts("0");
        return 0;
    }
    const size_t piece = (size_t)64 << 20;
    size_t held = 0;
    char *memory;
    /* Each piece is kept where the compiler must leave it, so that no
       piece is left out as unused. */
    static char *volatile kept[24];
    while (held < ((size_t)3 << 29) && (memory = malloc(piece)) != NULL) {
        memset(memory, 1, piece);
        kept[held / piece] = memory;
        held += piece;
    }
    fprintf(stderr, "out of memory after %zu MiB\nthe table is not whole\n", held >> 20);
    return 3;
}
