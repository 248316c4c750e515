// hold_file NAME: a Windows program that holds the file NAME open without
// sharing it, as spreadsheets and some editors do, until it is ended. It
// prints "held" once the file is held, and exits 1 if it cannot hold it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        (void)std::fputs("usage: hold_file NAME\n", stderr);
        return 2;
    }
    // Share mode 0: no other opening of the file, for reading or writing,
    // succeeds while this handle is open.
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        (void)std::fprintf(stderr, "hold_file: %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    (void)std::puts("held");
    (void)std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
