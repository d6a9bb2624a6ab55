// The clock of a stream timed by its device's status: the statuses'
// origins jitter by a few ms (a loaded machine), and a device that hides
// its underruns (ALSA's PulseAudio plugin) goes on running with a later
// clock after its stream ran empty.
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix/device_clock.h"

namespace {

constexpr int64_t buffer_us = 11610;  // 512 frames at 44100 Hz
constexpr int64_t start_us = 1000000;

struct clock_case {
    const char* name;
    std::vector<int64_t> after;  // origins after 16 steady ones at start_us, as offsets from it
    int64_t origin_offset_us;     // the clock's origin after them
    int emptied;                  // statuses that showed the stream ran empty
};

TEST(device_clock, follows_a_stream_that_ran_empty_unseen_at_once_and_rides_out_jitter) {
    const std::vector<clock_case> cases = {
        {"jitter up to the buffer's time", {3000, -1000, 7000, 11610, 5000}, 0, 0},
        {"a gap of 350 ms: the next status gives the clock", {350000}, 350000, 1},
        {"the gap, then jitter about it", {350000, 352000, 349000}, 350000, 1},
        {"two gaps", {350000, 351000, 700000}, 700000, 2},
        {"earlier by more than the buffer (a late status): no gap", {-40000}, 0, 0},
    };
    for (const clock_case& c : cases) {
        device_clock clock;
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(device_clock_add(clock, start_us, buffer_us)) << c.name;
        int emptied = 0;
        for (int64_t offset : c.after)
            if (!device_clock_add(clock, start_us + offset, buffer_us)) ++emptied;
        EXPECT_EQ(device_clock_origin_us(clock), start_us + c.origin_offset_us) << c.name;
        EXPECT_EQ(emptied, c.emptied) << c.name;
    }
}

TEST(device_clock, forgotten_clock_is_unknown_until_the_next_status) {
    device_clock clock;
    EXPECT_FALSE(device_clock_known(clock));
    EXPECT_TRUE(device_clock_add(clock, start_us, buffer_us));
    EXPECT_TRUE(device_clock_known(clock));
    device_clock_forget(clock);
    EXPECT_FALSE(device_clock_known(clock));
    EXPECT_TRUE(device_clock_add(clock, start_us + 500000, buffer_us));  // nothing kept to be later than
    EXPECT_EQ(device_clock_origin_us(clock), start_us + 500000);
}

}  // namespace
