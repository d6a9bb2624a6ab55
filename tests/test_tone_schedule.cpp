// The real machine's tone schedule: changes asked for at a time are made at
// the first sample heard at or after it, whatever the buffers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix/tone_schedule.h"

namespace {

constexpr int rate = 44100;

// Renders `seconds` of output in buffers of `frames`, the first sample heard
// at start_us, and returns every sample.
std::vector<int16_t> render(double seconds, int frames, uint64_t start_us) {
    std::vector<int16_t> all;
    const auto total = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> buffer(static_cast<size_t>(frames));
    while (all.size() < total) {
        const uint64_t first = start_us + all.size() * 1000000u / rate;
        tone_schedule_render(buffer.data(), frames, rate, first);
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

// Index of the first sample that sounds at or after `from`, and of the first
// silent one after that.
size_t first_sound(const std::vector<int16_t>& s, size_t from = 0) {
    while (from < s.size() && s[from] == 0) ++from;
    return from;
}
size_t first_silence(const std::vector<int16_t>& s, size_t from) {
    while (from < s.size() && s[from] != 0) ++from;
    return from;
}

class tone_schedule_test : public ::testing::Test {
protected:
    void SetUp() override { tone_schedule_reset(); }
};

}  // namespace

// A tone of 2000 ms and a silence of 1500 ms, asked for at those times,
// last so long to the sample (times in whole microseconds may move a change
// by one) in buffers of any length, and each change is reported heard at
// its time, never before.
TEST_F(tone_schedule_test, lengths_are_exact_in_any_buffer) {
    for (int frames : {64, 256, 1000, 4410}) {
        SCOPED_TRACE(frames);
        tone_schedule_reset();
        const uint64_t start = 1000000;  // the first sample is heard at 1 s
        const uint64_t n1 = tone_schedule_change(1000, start + 100000);
        const uint64_t n2 = tone_schedule_change(0, start + 2100000);
        const uint64_t n3 = tone_schedule_change(440, start + 3600000);
        const std::vector<int16_t> s = render(4.0, frames, start);
        const size_t on = first_sound(s);
        const size_t off = first_silence(s, on);
        const size_t on_again = first_sound(s, off);
        EXPECT_NEAR(double(on), 4410, 1);                // 100 ms
        EXPECT_NEAR(double(off - on), 88200, 1);         // 2000 ms
        EXPECT_NEAR(double(on_again - off), 66150, 1);   // 1500 ms
        const uint64_t number[3] = {n1, n2, n3};
        const uint64_t asked[3] = {start + 100000, start + 2100000, start + 3600000};
        for (int i = 0; i < 3; ++i) {
            uint64_t heard = 0;
            ASSERT_TRUE(tone_schedule_heard(number[i], heard));
            EXPECT_GE(heard, asked[i]);
            EXPECT_LT(heard, asked[i] + 2 * 1000000 / rate + 1);  // within a sample or two
        }
    }
}

// A square wave of the asked frequency that starts high; a change that
// comes after its time is made at once and its true time reported.
TEST_F(tone_schedule_test, a_late_change_is_made_at_once_and_told) {
    const uint64_t n = tone_schedule_change(1000, 500000);
    uint64_t heard = 0;
    EXPECT_FALSE(tone_schedule_heard(n, heard));  // not rendered yet
    const std::vector<int16_t> s = render(0.1, 256, 520000);  // the device fell 20 ms behind
    EXPECT_GT(s[0], 0);
    // 1000 Hz at 44100 Hz: 22 or 23 samples high, then as many low.
    size_t high = 0;
    while (s[high] > 0) ++high;
    EXPECT_TRUE(high == 22 || high == 23) << high;
    EXPECT_LT(s[high], 0);
    ASSERT_TRUE(tone_schedule_heard(n, heard));
    EXPECT_EQ(heard, 520000u);
    EXPECT_EQ(tone_schedule_last_lateness_us(), 20000);
}
