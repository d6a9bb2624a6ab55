// The fcntl record lock of both machines: a whole-file lock that waits a
// bounded time for another process (another station on a shared lab
// directory) instead of for ever, so a station that hangs while holding the
// lock cannot freeze this one.
#pragma once

#include <fcntl.h>
#include <time.h>

#include <cerrno>

inline struct flock whole_file_lock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    return lock;
}

// F_WRLCK or F_RDLCK: waits up to wait_ms, then fails with EAGAIN. F_UNLCK
// releases at once.
inline int record_lock(int fd, short type, unsigned wait_ms) {
    struct flock lock = whole_file_lock(type);
    if (type == F_UNLCK) return ::fcntl(fd, F_SETLK, &lock);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (::fcntl(fd, F_SETLK, &lock) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EACCES) return -1;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long waited_ms = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited_ms >= static_cast<long long>(wait_ms)) {
            errno = EAGAIN;
            return -1;
        }
        const timespec pause{0, 1000000};  // 1 ms: the holder needs only a write and a flush
        ::nanosleep(&pause, nullptr);
    }
}

inline int record_lock_held(int fd, bool& held) {
    struct flock lock = whole_file_lock(F_WRLCK);
    if (::fcntl(fd, F_GETLK, &lock) != 0) return -1;
    held = lock.l_type != F_UNLCK;
    return 0;
}
