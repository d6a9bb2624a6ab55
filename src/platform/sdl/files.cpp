// The file write primitive of the real machine and its error numbers.
#include "platform/backend.h"
#include "platform/halt.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Writes a whole buffer to a descriptor, going on after partial writes, and turns the errno of a
// failure into one of two io_ error numbers.
int io_error_of(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF: return io_access_denied;
    default: return io_disk_write_error;  // ENOSPC, EDQUOT, EIO, ...
    }
}

}  // namespace

bool backend_file_write(int fd, const void* data, size_t n, int& io_error) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t written = ::write(fd, p, n);
        if (written < 0) {
            // A signal came before a byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            io_error = io_error_of(errno);
            return false;
        }
        // No progress while bytes remain counts as an error; going on could loop forever.
        if (written == 0) {
            io_error = io_disk_write_error;
            return false;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    io_error = 0;
    return true;
}
