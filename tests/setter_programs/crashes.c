/* Ends by a fault of memory on every input. */
#include <signal.h>

int main(void)
{
    raise(SIGSEGV);
    return 0;
}
