// Tests that need other processes (two stations on one directory, a kill at
// a random moment): a body run in a child process, and a bounded wait for it
// that kills a child which overruns, so such a test never hangs.
#pragma once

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

}  // namespace process_support
