// Delays, the time of day, the random generator, tones and the printer port.
#include <array>
#include <set>

#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {
// Drives the program's timing, input and output calls against a simulated machine, then checks the
// simulator's microsecond clock and its records of screen presents, tones and port writes. A delay
// normally counts from the previous delay's deadline rather than from the moment of the call, so
// several tests begin with a delay to set a known deadline. Calling start with other options
// begins a new simulated run within the same test.
class clock_test : public sim_test {};
}  // namespace

TEST_F(clock_test, n_delays_of_1_ms_take_exactly_n_ms) {
    delay(1);
    uint64_t start = sim_now_us();
    for (int i = 0; i < 5000; ++i) {
        shift_flags();  // the reads between the steps cost time too
        shift_flags();
        delay(1);
    }
    EXPECT_EQ(sim_now_us() - start, 5000u * 1000u);
}

TEST_F(clock_test, a_long_pause_restarts_the_chain) {
    delay(10);
    sim_at(500, sim_key('x'));
    read_key();  // the program waited for the operator
    // The key arrives long after the 10 ms deadline. Counting from that old deadline would end the
    // next delay too early, so the full 400000 us must run from here.
    uint64_t t = sim_now_us();
    delay(400);
    EXPECT_EQ(sim_now_us() - t, 400000u);
}

TEST_F(clock_test, flush_starts_the_count_at_the_flush) {
    delay(5);
    for (int i = 0; i < 3000; ++i) shift_flags();  // 3 ms of work since the last deadline
    // The old deadline plus 1 ms would be 6 ms, already behind a clock at about 8 ms.
    flush_display();
    uint64_t t = sim_now_us();
    delay(1);
    EXPECT_EQ(sim_now_us() - t, 1000u);
}

// A screen cleared before a fore-period is on the display during it, and the
// delay still ends at its deadline.
TEST_F(clock_test, drawing_before_a_delay_is_shown_during_it) {
    init_graphics();
    set_fill_style(solid_fill, 4);
    bar(0, 0, get_max_x(), get_max_y());
    flush_display();
    const int presents = sim_presents();
    clear_device();
    uint64_t t = sim_now_us();
    delay(1000);
    // The delay itself presents the cleared screen, since no flush follows clear_device, and the
    // presenting must fit inside the 1000 ms.
    EXPECT_EQ(sim_presents(), presents + 1);
    EXPECT_EQ(sim_now_us() - t, 1000000u);
    delay(1000);  // nothing new to show
    EXPECT_EQ(sim_presents(), presents + 1);
}

TEST_F(clock_test, time_of_day_in_hundredths_and_across_midnight) {
    sim_options o;
    o.start_time_of_day_ms = 23ull * 3600000 + 59 * 60000 + 59 * 1000 + 950;  // 23:59:59.95
    start(o);
    uint16_t h, m, s, c;
    get_time(h, m, s, c);
    EXPECT_EQ((std::array<int, 4>{h, m, s, c}), (std::array<int, 4>{23, 59, 59, 95}));
    // Midnight is 50 ms away, so 60 ms ends at 00:00:00.010, which is 1 hundredth.
    delay(60);
    get_time(h, m, s, c);
    EXPECT_EQ((std::array<int, 4>{h, m, s, c}), (std::array<int, 4>{0, 0, 0, 1}));
    uint16_t y, mo, d, dow;
    get_date(y, mo, d, dow);
    EXPECT_EQ(y, 2026);
    EXPECT_EQ(mo, 12);
    EXPECT_EQ(d, 22);
}

TEST_F(clock_test, random_stays_within_its_range_and_covers_it) {
    randomize();
    for (int n : {1, 2, 12, 2000}) {
        std::set<int> seen;
        // With 40 draws per value, the chance of missing a given value is about e^-40, so the
        // coverage check does not fail by bad luck.
        for (int i = 0; i < 40 * n; ++i) {
            int r = random(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            seen.insert(r);
        }
        EXPECT_EQ(seen.size(), size_t(n)) << n;
    }
    EXPECT_EQ(random(0), 0);
}

TEST_F(clock_test, tones_are_recorded_and_low_frequencies_ignored) {
    delay(5);
    sound(500);
    sound(18);  // too low: the tone stays
    delay(10);
    sound(19);
    no_sound();
    // The entries are 500, 19 and the 0 that no_sound records; 18 adds none.
    ASSERT_EQ(sim_tones().size(), 3u);
    EXPECT_EQ(sim_tones()[0].hz, 500u);
    EXPECT_EQ(sim_tones()[0].time_us, 5000u);
    EXPECT_EQ(sim_tones()[1].hz, 19u);
    EXPECT_EQ(sim_tones()[2].hz, 0u);
    EXPECT_EQ(tone_frequency_hz(), 0u);
}

TEST_F(clock_test, port_writes_reach_lpt1_only) {
    EXPECT_EQ(lpt1_base(), 0x378);
    port_out(lpt1_base(), 255);
    port_out(0x278, 1);
    port_out(lpt1_base(), 0);
    ASSERT_EQ(sim_port_writes().size(), 2u);
    EXPECT_EQ(sim_port_writes()[0].value, 255);
    EXPECT_EQ(sim_port_writes()[1].value, 0);

    sim_options o;
    o.port = false;
    start(o);
    // Without a port the base is 0, and a write to it must leave no record. The list is also empty
    // of the two writes made before start.
    EXPECT_EQ(lpt1_base(), 0);
    port_out(lpt1_base(), 255);
    EXPECT_TRUE(sim_port_writes().empty());
}

TEST_F(clock_test, onsets_start_scripted_answers) {
    sim_after_fill(3, sim_shift_press(right_shift_flag, 180));
    sim_after_tone(sim_shift_press(left_shift_flag | right_shift_flag, 250));
    delay(100);
    set_fill_style(solid_fill, 3);
    bar(0, 0, 639, 479);  // onset at 100 ms
    // The fill at 100 ms plus 180 ms puts the press at 280 ms: not yet seen at 279, seen one step
    // later.
    delay(179);
    EXPECT_EQ(shift_flags(), 0);
    delay(1);
    EXPECT_EQ(shift_flags(), right_shift_flag);
    delay(500);
    sound(1000);  // onset at 780 ms
    delay(250);
    // The tone at 780 ms plus 250 ms gives 1030 ms, the moment of this read; 3 is both shift flags
    // together.
    EXPECT_EQ(shift_flags(), 3);
}
