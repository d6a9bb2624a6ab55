// Tests that need other processes (two stations on one directory, a kill at
// a random moment): a body run in a child process, and a bounded wait for it
// that kills a child which overruns, so such a test never hangs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

namespace process_support {

// Forks; the child runs body() and ends with its result as exit code (120
// when it threw). -1 when no child could be made.
template <class F>
pid_t spawn(F body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int code = 120;
    try {
        code = body();
    } catch (...) {
    }
    ::_exit(code);
}

// Waits up to limit_ms of real time for the child; one that is still
// running then is killed. Its exit code, or -1 when it was killed or ended
// by a signal.
inline int wait_for(pid_t pid, int limit_ms) {
    if (pid < 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

template <class F>
int run_limited(F body, int limit_ms) {
    return wait_for(spawn(body), limit_ms);
}

// Another station that has a lab file open, holding its write lock (or
// not), until released.
struct lock_holder {
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    pid_t pid = -1;

    // True once the station has the file open (created when missing) and locked.
    bool start(const char* name, bool holds_lock = true) {
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return false;
        pid = spawn([&] {
            const int fd = ::open(name, O_RDWR | O_CREAT, 0644);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (holds_lock && ::fcntl(fd, F_SETLK, &lock) != 0) return 3;
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) return 4;
            return ::read(release[0], &byte, 1) >= 0 ? 0 : 5;  // holds the lock until told
        });
        char byte = 0;
        return pid > 0 && ::read(ready[0], &byte, 1) == 1;
    }
    // The station's exit code once it has let go.
    int release_it() {
        const char byte = 1;
        const bool told = ::write(release[1], &byte, 1) == 1;
        const int code = wait_for(pid, 10000);
        for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
        return told ? code : -1;
    }
};

}  // namespace process_support
