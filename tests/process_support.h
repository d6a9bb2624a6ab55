// Tests that need other processes (two stations on one directory, a kill at
// a random moment): a body run in a child process, and a bounded wait for it
// that kills a child which overruns, so such a test never hangs.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <string>

#include "base/files.h"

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

// Another station that has a lab file open, holding the stations' lock of
// it (or not), until released.
struct lock_holder {
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    pid_t pid = -1;

    // True once the station has the file open (created when missing) and locked.
    bool start(const char* name, bool holds_lock = true) {
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return false;
        const std::string lock_name = file_lock_name(name);
        pid = spawn([&] {
            ::close(::open(name, O_RDWR | O_CREAT, 0644));
            const int fd = ::open(lock_name.c_str(), O_RDWR | O_CREAT, 0600);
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

// A user who may only read the lab's files (nobody, when the tests run as
// root; otherwise a process that opens them for reading only), holding a
// read lock on each of them until released.
struct read_lock_holder : lock_holder {
    // True once every file is open and read-locked.
    bool start(std::initializer_list<const char*> names) {
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return false;
        pid = spawn([&] {
            const uid_t nobody = 65534;
            const bool other_user = ::geteuid() == 0;
            if (other_user && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                                     ::setresuid(nobody, nobody, nobody) != 0)) {
                return 2;
            }
            for (const char* name : names) {
                const int fd = ::open(name, O_RDONLY);
                struct flock lock {};
                lock.l_type = F_RDLCK;
                lock.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0) return 3;
                if (other_user && ::open(file_lock_name(name).c_str(), O_RDONLY) >= 0) return 6;  // nor see the lock
            }
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) return 4;
            return ::read(release[0], &byte, 1) >= 0 ? 0 : 5;
        });
        char byte = 0;
        return pid > 0 && ::read(ready[0], &byte, 1) == 1;
    }
};

}  // namespace process_support
