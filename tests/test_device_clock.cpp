// The clock of a stream timed by its device's status: the statuses'
// origins jitter by a few ms (a loaded machine), and a device that hides
// its underruns (ALSA's PulseAudio plugin) goes on running with a later
// clock after its stream ran empty. A tone's first frame placed again from
// the statuses after it was heard: moved by the gap when the stream ran
// empty before the frame played, left where it was when it did not.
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

// A stream of a frame a millisecond, for readable times, written 10 frames
// at a time after each status.
constexpr int64_t rate_hz = 1000;
constexpr int64_t stream_buffer_us = 40000;

struct status_step {
    int64_t at_ms;
    int64_t written;
    int64_t delay;
    int64_t wrote_at_ms;  // when the 10 frames written after the status reached the device
    int64_t reported = 0;  // before the status the device reported an underrun with this many written
};

// Statuses every 10 ms from from_ms to to_ms of a stream that plays on, its
// frame n heard at origin_ms + n, with `written` frames written at the
// first; each status's frames written at once.
void play_on(std::vector<status_step>& steps, int64_t from_ms, int64_t to_ms, int64_t origin_ms, int64_t written) {
    for (int64_t t = from_ms; t <= to_ms; t += 10, written += 10) steps.push_back({t, written, written - (t - origin_ms), t});
}

struct placing_case {
    const char* name;
    std::vector<status_step> steps;
    int64_t frame;
    int64_t heard_ms;  // -1: not placed yet; -2: lost (nothing can place it)
};

std::vector<placing_case> placing_cases() {
    std::vector<placing_case> cases;
    // Frame 100 is written just after the status at 1070 ms (on the clock
    // of origin 1000, heard at 1100 ms, as it was rendered).
    {
        placing_case c{"an honest device: frame 100 where it was rendered", {}, 100, 1100};
        play_on(c.steps, 1000, 1200, 1000, 30);
        cases.push_back(c);
    }
    {
        // The thread held up for 330 ms between the status and the write:
        // the 30 frames waiting were heard by 1100 ms, and the stream starts
        // again with frame 100 at 1420 ms (origin 1320).
        placing_case c{"written after the stream ran empty: moved by the gap of 320 ms", {}, 100, 1420};
        play_on(c.steps, 1000, 1070, 1000, 30);
        c.steps.back().wrote_at_ms = 1400;
        play_on(c.steps, 1410, 1500, 1320, 110);
        cases.push_back(c);
        c.name = "a frame heard before the stream ran empty stays on the clock before";
        c.frame = 90;
        c.heard_ms = 1090;
        cases.push_back(c);
        c.name = "not heard yet";
        c.frame = 130;
        c.heard_ms = -1;
        c.steps.resize(c.steps.size() - 9);  // up to 1410 ms
        cases.push_back(c);
    }
    {
        // The same seen by a status while the stream stood empty (its delay
        // reads 0): what is written then is rendered as heard from that
        // status's time, 1400 ms.
        placing_case c{"written while the stream stood empty: moved to where it played", {}, 100, 1420};
        play_on(c.steps, 1000, 1060, 1000, 30);
        c.steps.push_back({1400, 100, 0, 1400});
        play_on(c.steps, 1410, 1500, 1320, 110);
        cases.push_back(c);
    }
    {
        // The frames after the status at 1070 ms written in time, and the
        // thread held up after them: the stream ran empty at 1110 ms.
        placing_case c{"written in time before the stream ran empty: left where it was", {}, 105, 1105};
        play_on(c.steps, 1000, 1070, 1000, 30);
        c.steps.push_back({1400, 110, 0, 1400});
        play_on(c.steps, 1410, 1500, 1310, 120);
        cases.push_back(c);
        c.name = "the first frame written after that: heard when the stream started again";
        c.frame = 110;
        c.heard_ms = 1420;
        cases.push_back(c);
    }
    {
        // The write of frames 100 to 109 after the status at 1070 ms fails:
        // the device reports the underrun, the stream is prepared and
        // started again from an empty buffer, its statuses after that on a
        // clock of their own (origin 1350).
        placing_case c{"written before an underrun the device reported: lost", {}, 100, -2};
        play_on(c.steps, 1000, 1070, 1000, 30);
        c.steps.back().wrote_at_ms = 1400;
        play_on(c.steps, 1410, 1500, 1350, 110);
        c.steps[8].reported = 110;
        cases.push_back(c);
        c.name = "written before it, not seen played: lost";
        c.frame = 90;
        cases.push_back(c);
        c.name = "seen played before it: on the clock before";
        c.frame = 60;
        c.heard_ms = 1060;
        cases.push_back(c);
        c.name = "written after it: on the clock the stream plays on since";
        c.frame = 115;
        c.heard_ms = 1465;
        cases.push_back(c);
    }
    return cases;
}

TEST(device_clock, places_a_frame_again_from_the_statuses_after_it_was_heard) {
    for (const placing_case& c : placing_cases()) {
        device_clock clock;
        for (const status_step& s : c.steps) {
            if (s.reported) device_clock_reported_empty(clock, s.reported);
            device_clock_status(clock, s.at_ms * 1000, s.written, s.delay, rate_hz, stream_buffer_us);
            device_clock_mark_written(clock, s.wrote_at_ms * 1000);
        }
        int64_t heard_us = 0;
        const device_placing placing = device_clock_place(clock, c.frame, rate_hz, heard_us);
        const device_placing expected = c.heard_ms >= 0    ? device_placing::placed
                                        : c.heard_ms == -1 ? device_placing::not_yet
                                                           : device_placing::lost;
        EXPECT_EQ(placing, expected) << c.name;
        if (placing == device_placing::placed) {
            EXPECT_EQ(heard_us, c.heard_ms * 1000) << c.name;
        }
    }
}

TEST(device_clock, a_status_with_nothing_left_to_play_is_a_stream_that_ran_empty) {
    device_clock clock;
    EXPECT_TRUE(device_clock_status(clock, 1000000, 30, 0, rate_hz, stream_buffer_us));  // not started yet: no clock to lose
    EXPECT_TRUE(device_clock_status(clock, 1010000, 40, 30, rate_hz, stream_buffer_us));
    EXPECT_EQ(device_clock_origin_us(clock), 1000000);
    EXPECT_FALSE(device_clock_status(clock, 1050000, 50, 0, rate_hz, stream_buffer_us));
    EXPECT_FALSE(device_clock_known(clock));
    EXPECT_TRUE(device_clock_status(clock, 1060000, 60, 20, rate_hz, stream_buffer_us));
    EXPECT_EQ(device_clock_origin_us(clock), 1020000);
}

}  // namespace
