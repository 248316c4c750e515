// The floor of what writing files costs: a static program that only opens,
// writes and closes small files, beside which gradegen is measured. With no
// argument it writes the ten files; with a count N, the answer files .1.out
// to .N.out of a batch, as gradegen --answer .1.in ... .N.in writes them;
// with --read and N, it also reads each .k.in first and writes the sum of
// its products, as the barest solution would, trusting the input's form.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const bool reads = argc > 2 && std::strcmp(argv[1], "--read") == 0;
    if (argc > 1) {
        const long count = std::strtol(argv[reads ? 2 : 1], nullptr, 10);
        for (long k = 1; k <= count; ++k) {
            char name[32] = ".";
            char *end = std::to_chars(name + 1, name + sizeof name - 5, k).ptr;
            char answer[16] = "35";
            std::size_t length = 2;
            if (reads) {
                std::memcpy(end, ".in", 4);
                char text[512];
                const int in = open(name, O_RDONLY);
                const ssize_t got = in < 0 ? -1 : read(in, text, sizeof text - 1);
                if (got < 0 || close(in) != 0)
                    return 1;
                text[got] = '\0';
                char *next = text;
                const long n = std::strtol(next, &next, 10);
                constexpr long most_values = 28;
                long values[most_values] = {};
                for (long j = 0; j < 2 * n && j < most_values; ++j)
                    values[j] = std::strtol(next, &next, 10);
                long total = 0;
                for (long j = 0; j < n && j < 14; ++j)
                    total += values[j] * values[n + j];
                total = total > 9999 ? total - 1000 : total;
                length = static_cast<std::size_t>(
                    std::to_chars(answer, answer + sizeof answer, total).ptr - answer);
            }
            std::memcpy(end, ".out", 5);
            const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || write(fd, answer, length) != static_cast<ssize_t>(length) ||
                close(fd) != 0)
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
