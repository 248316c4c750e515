// Bytes written whole to a descriptor, as the data files and the messages
// are.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Writes `length` bytes in as few writes as the descriptor takes: one, for
// a file or a pipe and the sizes that gradegen writes. A short write is
// followed by the rest, whose failure then tells why. False with errno set
// where a write fails.
inline bool wrote_whole(int fd, const char *bytes, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        // Windows' write takes an unsigned count; the lengths are small.
        const auto count = write(fd, bytes + done, static_cast<unsigned>(length - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}
