/* Right, but sleeps 200 ms first, using no processor time. */
#include "answer_right.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

int main(void)
{
#ifdef _WIN32
    Sleep(200);
#else
    const struct timespec pause = {0, 200000000};
    nanosleep(&pause, NULL);
#endif
    return answer_right();
}
