// Real-time priority of the real machine: SCHED_FIFO at a moderate level,
// with the memory locked, where the station allows it (CAP_SYS_NICE, or an
// RLIMIT_RTPRIO from a limits.d entry). Threads started later inherit it
// unless they choose their own (SDL chooses its audio thread's). Every wait
// of the program blocks in the kernel, so at this priority the display
// server still runs, even on one core.
#include "platform/backend.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

// Above every normal process, below the kernel's interrupt threads (50) and
// the display server's 21 that docs/timing.md suggests. A limits.d rtprio
// below it gives that level instead.
constexpr int realtime_level = 20;
constexpr int cap_sys_nice = 23;
constexpr int cap_ipc_lock = 14;

bool realtime_on = false;

// Whether the effective capability set (from /proc) holds `bit`.
bool has_capability(int bit) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    unsigned long long effective = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "CapEff:", 7) == 0) {
            found = std::sscanf(line + 7, "%llx", &effective) == 1;
            break;
        }
    }
    std::fclose(status);
    return found && ((effective >> bit) & 1) != 0;
}

rlim_t soft_limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0) return 0;
    return limit.rlim_cur;
}

// The level the station allows, 0 for none.
int allowed_level() {
    if (has_capability(cap_sys_nice)) return realtime_level;
    const rlim_t rtprio = soft_limit(RLIMIT_RTPRIO);
    return rtprio >= rlim_t(realtime_level) ? realtime_level : static_cast<int>(rtprio);
}

}  // namespace

bool backend_realtime_allowed() { return allowed_level() > 0; }

bool backend_realtime_on() { return realtime_on; }

void backend_priority_raise() {
    const int level = allowed_level();
    if (realtime_on || level <= 0) return;
    sched_param param{};
    param.sched_priority = level;
    // A container may refuse even with the capability.
    if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) return;
    realtime_on = true;
    // Pages stay in memory once touched, so no page fault waits for the disk
    // in a count. Only with no limit on locked memory: with a limit, every
    // later allocation past it would fail.
    if (has_capability(cap_ipc_lock) || soft_limit(RLIMIT_MEMLOCK) == RLIM_INFINITY)
        mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT);
}
