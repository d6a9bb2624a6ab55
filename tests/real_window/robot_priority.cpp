// The robot's real-time priority where the system refuses part of it:
// mlockall and prctl wrapped at link time to fail. The robot and the
// listener's hands must then be at normal priority when they say they are
// not at real-time priority, and a program the robot cannot keep from
// real-time priority is not started. Needs real-time priority (root, or an
// RLIMIT_RTPRIO of 30); skipped (77) without.
#include "robot/listener.h"
#include "robot/robot.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>

#include <cstdio>

namespace {
bool failing_mlockall = false;
bool failing_prctl = false;
int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

int thread_policy() {
    int policy = -1;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    return policy;
}
}  // namespace

extern "C" int __real_mlockall(int flags);
extern "C" int __wrap_mlockall(int flags) {
    if (failing_mlockall) {
        errno = ENOMEM;
        return -1;
    }
    return __real_mlockall(flags);
}

extern "C" int __real_prctl(int option, unsigned long a2, unsigned long a3, unsigned long a4, unsigned long a5);
extern "C" int __wrap_prctl(int option, unsigned long a2, unsigned long a3, unsigned long a4, unsigned long a5) {
    if (failing_prctl) {
        errno = EPERM;
        return -1;
    }
    return __real_prctl(option, a2, a3, a4, a5);
}

int main() {
    sched_param probe{};
    probe.sched_priority = 30;
    if (sched_setscheduler(0, SCHED_FIFO, &probe) != 0) {
        std::printf("real-time priority is not allowed here: skipped\n");
        return 77;
    }
    const sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);

    failing_mlockall = true;
    expect(!robot_take_realtime(22), "the robot without its memory locked says it is not at real-time priority");
    expect(sched_getscheduler(0) == SCHED_OTHER, "and it is at normal priority");
    expect(!listener_take_realtime(), "the hands without the memory locked are not at real-time priority");
    expect(thread_policy() == SCHED_OTHER, "and they are at normal priority");
    failing_mlockall = false;

    // With real-time priority, a program the robot cannot keep from it.
    if (!robot_take_realtime(22)) {
        expect(false, "the robot takes real-time priority");
    } else {
        failing_prctl = true;
        robot_start("/bin/true");
        const int code = robot_wait_exit(5000);
        failing_prctl = false;
        expect(code == 125, "a program that could take real-time priority is not started (exit 125)");
        sched_setscheduler(0, SCHED_OTHER, &normal);
    }
    return failures == 0 ? 0 : 1;
}
