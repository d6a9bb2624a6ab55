// The delay chain, the time of day and the pseudo-random generator.
#include "platform/clock.h"

#include "platform/backend.h"

namespace {
// Consecutive delays chain their deadlines: each ends ms after the previous
// deadline, however late the program came back to it (a present, a piece of
// work or a machine too busy to run the program for a while), so a late
// wake-up shortens the next wait, to nothing when needed, and the sequence
// keeps its times. Only waiting for the operator (polling idle, or reading a
// key) breaks the chain; the next delay then starts from now.
struct chain_record {
    bool valid = false;  // the next delay goes on from deadline_us
    uint64_t deadline_us = 0;
};
chain_record chain;
struct generator_record {
    uint64_t state = 0x853c49e6748fea9bULL;
};
generator_record generator;
// A count's look at the keys within this time of its step's end counts that
// step, as on a quiet machine (where it comes microseconds after it); a later
// look counts the millisecond it falls in, rounded up.
constexpr uint64_t late_look_us = 100;
}  // namespace

void delay_chain_restart_at(uint64_t start_us) {
    chain.valid = true;
    chain.deadline_us = start_us;
}

void delay_chain_break() { chain.valid = false; }

uint64_t delay_chain_extend(unsigned ms, uint64_t now_us) {
    const uint64_t length = uint64_t(ms) * 1000;
    chain.deadline_us = chain.valid ? chain.deadline_us + length : now_us + length;
    chain.valid = true;
    return chain.deadline_us;
}

uint64_t clock_us() { return backend_now_us(); }

int32_t count_caught_up(int32_t count, uint64_t onset_us) {
    // The step that has just ended is the chain's latest deadline.
    int32_t reached = count;
    if (chain.valid && chain.deadline_us > onset_us) {
        const uint64_t steps = (chain.deadline_us - onset_us) / 1000;
        if (steps > uint64_t(reached)) reached = steps > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(steps);
    }
    const uint64_t now = backend_now_us();
    if (now > onset_us + uint64_t(reached) * 1000 + late_look_us) {
        // The millisecond the look fell in, rounded up; the next delay(1)
        // ends at its end, so the count goes on from there.
        const uint64_t passed_ms = (now - onset_us + 999) / 1000;
        reached = passed_ms > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(passed_ms);
        chain.valid = true;
        chain.deadline_us = onset_us + (uint64_t(reached) - 1) * 1000;
    }
    return reached;
}

uint64_t delay_chain_time_us() {
    // Straight from a delay: within this time of its end (drawing, a present).
    constexpr uint64_t straight_us = 10000;
    const uint64_t now = backend_now_us();
    if (chain.valid && chain.deadline_us <= now && now <= chain.deadline_us + straight_us) return chain.deadline_us;
    return now;
}

void get_time(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    get_time_at(backend_now_us(), hour, minute, second, hundredths);
}

void get_time_at(uint64_t at_us, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    constexpr uint64_t day_us = 24ULL * 3600 * 1000000;
    uint64_t t = (backend_time_of_day_at_zero_us() + at_us) % day_us;
    uint64_t h = t / 10000;  // hundredths since midnight
    hour = static_cast<uint16_t>(h / 360000);
    minute = static_cast<uint16_t>(h / 6000 % 60);
    second = static_cast<uint16_t>(h / 100 % 60);
    hundredths = static_cast<uint16_t>(h % 100);
}

void get_date(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week) {
    backend_date(year, month, day, day_of_week);
}

// splitmix64: small, fast, and good enough for trial orders and fore-periods.
static uint64_t next_random() {
    uint64_t z = (generator.state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

void random_seed(uint64_t seed) { generator.state = seed; }

void randomize() { random_seed(backend_time_of_day_at_zero_us() + backend_now_us()); }

int random(int n) {
    if (n <= 0) return 0;
    // Rejection keeps every value equally likely.
    uint64_t range = uint64_t(n);
    uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t r;
    do r = next_random(); while (r >= limit);
    return static_cast<int>(r % range);
}

void clock_reset() {
    chain = {};
    generator = {};
}
