/* Right, but first reserves 4 GiB of address space and uses only 10 MiB
   of it, as a build with AddressSanitizer, a JVM or a Go program does. */
#include "answer_right.h"

#include <string.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

int main(void)
{
    const size_t reserved = (size_t)4 << 30;
    const size_t used = (size_t)10 << 20;
#ifdef _WIN32
    char *memory = VirtualAlloc(NULL, reserved, MEM_RESERVE, PAGE_NOACCESS);
    if (memory == NULL || VirtualAlloc(memory, used, MEM_COMMIT, PAGE_READWRITE) == NULL)
        return 2;
#else
    char *memory = mmap(NULL, reserved, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return 2;
#endif
    memset(memory, 1, used);
    return answer_right();
}
