// Time of the real machine: CLOCK_MONOTONIC in microseconds since the first
// reading. Waits sleep on the same clock (never on SDL's counters, which may
// run on another clock) to shortly before the deadline and spin the rest, so
// chained deadlines are met to a few microseconds.
#include "platform/backend.h"
#include "platform/sdl/sdl_machine.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

constexpr uint64_t us_per_s = 1000000;
constexpr uint64_t us_per_day = 86400 * us_per_s;
// The last stretch before a deadline is spun, not slept: a sleep's wake-up
// comes a few tens of microseconds late. Not at real-time priority: there a
// spin would keep every normal process (the display server) off the core,
// and the wake-up of a real-time sleep is prompt anyway.
constexpr uint64_t normal_spin_us = 100;
// Long waits sleep in steps of this length and take input between them.
constexpr uint64_t sleep_step_us = 1000;

uint64_t raw_monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * us_per_s + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

uint64_t epoch_us() {
    static const uint64_t epoch = raw_monotonic_us();
    return epoch;
}

}  // namespace

uint64_t sdl_clock_epoch_us() { return epoch_us(); }

void sdl_fine_timer_slack() {
    static const bool slack_set = [] {
        // The default timer slack (50 us) would be added to every sleep.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        return true;
    }();
    (void)slack_set;
}

void sdl_sleep_until_us(uint64_t wake_us) {
    sdl_fine_timer_slack();
    const uint64_t raw = wake_us + epoch_us();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(raw / us_per_s);
    ts.tv_nsec = static_cast<long>(raw % us_per_s) * 1000;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

namespace {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The local time of day and date when the clock was at 0, sampled once.
struct day_origin {
    uint64_t time_of_day_us;  // 0 .. one day
    std::tm date;             // local date of that day, at noon
};

const day_origin& origin() {
    static const day_origin o = [] {
        timespec real{};
        clock_gettime(CLOCK_REALTIME, &real);
        const uint64_t elapsed = backend_now_us();
        const time_t seconds = real.tv_sec;
        std::tm local{};
        localtime_r(&seconds, &local);
        const uint64_t now_of_day =
            static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * us_per_s +
            static_cast<uint64_t>(real.tv_nsec) / 1000;
        // The clock's zero lies `elapsed` before now, possibly on an earlier day.
        auto at_zero = static_cast<int64_t>(now_of_day) - static_cast<int64_t>(elapsed);
        int days_back = 0;
        while (at_zero < 0) {
            at_zero += static_cast<int64_t>(us_per_day);
            ++days_back;
        }
        day_origin result{static_cast<uint64_t>(at_zero), local};
        result.date.tm_mday -= days_back;
        result.date.tm_hour = 12;
        result.date.tm_min = result.date.tm_sec = 0;
        result.date.tm_isdst = -1;
        mktime(&result.date);
        return result;
    }();
    return o;
}

}  // namespace

uint64_t backend_now_us() {
    // The epoch first: on the very first reading it is taken now, and the
    // clock reads 0, not a wrapped -1.
    const uint64_t epoch = epoch_us();
    return raw_monotonic_us() - epoch;
}

void backend_wait_until(uint64_t deadline_us) {
    const uint64_t spin_us = backend_realtime_on() ? 0 : normal_spin_us;
    for (;;) {
        uint64_t now = backend_now_us();
        if (now + spin_us >= deadline_us) break;
        backend_pump();
        now = backend_now_us();
        if (now + spin_us >= deadline_us) break;
        // Input that comes meanwhile ends the sleep and is taken in at once:
        // a key's time is when it came, not the next look at the keys.
        sdl_sleep_or_take_input_until_us(std::min(deadline_us - spin_us, now + sleep_step_us));
    }
    while (backend_now_us() < deadline_us) cpu_relax();
}

uint64_t backend_time_of_day_at_zero_us() { return origin().time_of_day_us; }

void backend_date(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week) {
    const day_origin& o = origin();
    std::tm date = o.date;
    date.tm_mday += static_cast<int>((o.time_of_day_us + backend_now_us()) / us_per_day);
    date.tm_isdst = -1;
    mktime(&date);
    year = static_cast<uint16_t>(date.tm_year + 1900);
    month = static_cast<uint16_t>(date.tm_mon + 1);
    day = static_cast<uint16_t>(date.tm_mday);
    day_of_week = static_cast<uint16_t>(date.tm_wday);
}
