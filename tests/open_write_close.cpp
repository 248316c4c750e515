// The floor of what writing files costs: a static program that only opens,
// writes and closes small files, beside which gradegen is measured. With no
// argument it writes the ten files; with a count N, the answer files .1.out
// to .N.out of a batch, as gradegen --answer .1.in ... .N.in writes them.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1) {
        const long count = std::strtol(argv[1], nullptr, 10);
        for (long k = 1; k <= count; ++k) {
            char name[32] = ".";
            char *end = std::to_chars(name + 1, name + sizeof name - 5, k).ptr;
            std::memcpy(end, ".out", 5);
            const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || write(fd, "35", 2) != 2 || close(fd) != 0)
                return 1;
        }
        return 0;
    }
    static const char *const names[] = {".6.in",  ".6.out", ".7.in",  ".7.out", ".8.in",
                                        ".8.out", ".9.in",  ".9.out", ".10.in", ".10.out"};
    for (const char *name : names) {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, "2\n3 2\n100 100\n", 14) != 14 || close(fd) != 0)
            return 1;
    }
    return 0;
}
