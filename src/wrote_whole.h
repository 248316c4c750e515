// Bytes written whole to a descriptor, as the data files and the messages
// are.
#pragma once

#include "stops.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Writes `length` bytes in as few writes as the descriptor takes: one, for
// a file or a pipe and the sizes that gradegen writes. A short write is
// followed by the rest, whose failure then tells why. False with errno set
// where a write fails. A write that a stop cuts short ends the run there,
// where the run may stop (see stop_to_honour()), as a full pipe may keep it
// waiting for ever.
inline bool wrote_whole(int fd, const char *bytes, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        // Windows' write takes an unsigned count; the lengths are small.
        const auto count = write(fd, bytes + done, static_cast<unsigned>(length - done));
        if (count < 0 && errno == EINTR) {
            if (const int stop = stop_to_honour())
                end_by_stop(stop);
            continue;
        }
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}
