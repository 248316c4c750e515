// The floor of what writing the ten files costs: a static program that only
// opens, writes and closes ten small files, beside which gradegen is measured.
#include <fcntl.h>
#include <unistd.h>

int main()
{
    static const char *const names[] = {".6.in",  ".6.out", ".7.in",  ".7.out", ".8.in",
                                        ".8.out", ".9.in",  ".9.out", ".10.in", ".10.out"};
    for (const char *name : names) {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, "2\n3 2\n100 100\n", 14) != 14 || close(fd) != 0)
            return 1;
    }
    return 0;
}
