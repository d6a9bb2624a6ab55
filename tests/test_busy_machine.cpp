// Counts and timed sequences on a busy machine: the program is frozen (not
// run by the system) for a while at a chosen moment. A count never loses the
// time of the freeze, and a sequence catches up instead of shifting.
#include "battery_fixture.h"
#include "input/response.h"
#include "platform/machine_state.h"

namespace {
class busy_machine_test : public battery_test {
protected:
    static void show_stimulus() {
        set_fill_style(solid_fill, 3);
        bar(0, 0, get_max_x(), get_max_y());
    }
    static uint64_t fill_ms() { return sim_fills().back().time_us / 1000; }
};
}  // namespace

// Times from the onset. Before the freeze and after it the count is the
// press's own time, as on a quiet machine; a press made while the program
// is frozen is taken in, and seen, when the freeze ends, and counted up to
// that moment.
TEST_F(busy_machine_test, a_freeze_inside_wait_choice_loses_no_time) {
    struct case_t { uint64_t freeze_at, freeze_ms, press_at; int32_t count; };
    const case_t cases[] = {
        {80, 50, 150, 150},     // freeze before the press
        {80, 50, 100, 130},     // the press during the freeze
        {149, 50, 150, 199},    // the freeze starts just before the press
        {80, 3000, 3100, 3100}, // a long one
        {300, 50, 150, 150},    // after the press: nothing changes
        {0, 50, 150, 150},      // in the present, after the frame was shown: the count runs from before the hand-off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeze_at);
        std::vector<sim_step> steps = sim_shift_press(right_shift_flag, c.press_at, 80);
        steps.insert(steps.begin(), {c.freeze_at, sim_freeze(c.freeze_ms)});
        sim_after_fill(3, steps);
        delay(400);
        show_stimulus();
        const choice_answer a = wait_choice();
        EXPECT_EQ(a.count, c.count);
        EXPECT_EQ(a.choice, 0);
        clear_device();
    }
}

TEST_F(busy_machine_test, a_freeze_inside_wait_both_hands_loses_no_time_for_either_hand) {
    struct case_t { uint64_t freeze_at, left_at, right_at; int32_t left, right; };
    const case_t cases[] = {
        {100, 170, 220, 170, 220},  // before both presses
        {180, 170, 250, 170, 250},  // between them
        {160, 170, 190, 210, 210},  // both pressed during it
        {200, 170, 220, 170, 250},  // the right one during it
        {220, 240, 271, 270, 271},  // one during it, one just after it
        {0, 170, 220, 170, 220},    // in the present, after the frame was shown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeze_at);
        sim_after_fill(3, {{c.freeze_at, sim_freeze(50)},
                           {c.left_at, sim_shift_down(left_shift_flag)},
                           {c.right_at, sim_shift_down(right_shift_flag)},
                           {400, sim_shift_up(left_shift_flag)},
                           {400, sim_shift_up(right_shift_flag)}});
        delay(600);
        show_stimulus();
        const hands_answer a = wait_both_hands();
        EXPECT_EQ(a.left_count, c.left);
        EXPECT_EQ(a.right_count, c.right);
        clear_device();
    }
}

TEST_F(busy_machine_test, a_freeze_inside_the_growth_of_the_square_does_not_stretch_it) {
    speed_settings[1] = {40, 50, 60, {10, 5, 3, 1}};
    struct case_t { uint64_t freeze_at, freeze_ms; };
    // 0: held up in the trigger's write, after the lines rose.
    const case_t cases[] = {{200, 50}, {5, 50}, {550, 30}, {300, 200}, {0, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeze_at);
        size_t writes = sim_port_writes().size();
        int half_at_600 = -1;
        sim_after_trigger({{c.freeze_at, sim_freeze(c.freeze_ms)}});
        delay(500);
        uint64_t start_ms = sim_now_ms();
        sim_inspect(start_ms + 605, [&] {
            half_at_600 = 0;
            while (half_at_600 < 100 && sim_pixel(320 + half_at_600 + 1, 200) == stimulus_colours[1]) ++half_at_600;
        });
        EXPECT_EQ(motion_trial(true, 1, 1).count, 64);  // hundredths: 640 ms
        const auto& w = sim_port_writes();
        ASSERT_EQ(w.size(), writes + 32);
        EXPECT_EQ((w[writes + 16].time_us - w[writes].time_us) / 1000, 640u);  // trigger high to low
        EXPECT_EQ(half_at_600, 60);  // back on time after the freeze
        set_fill_style(solid_fill, 0);
        bar(250, 100, 400, 300);
    }
}

// A hand-off held up: the frame is shown after the present's work, and a
// freeze falls before that (the frame is shown late) or on it (the hand-off
// returns late). The onset is the display's report of the frame shown, or
// without one the time just before the hand-off; never later than the frame
// could be seen.
TEST_F(busy_machine_test, a_count_never_starts_after_its_frame_was_shown) {
    struct case_t { uint64_t present_ms; bool reported; uint64_t freeze_at; int32_t count; uint64_t handed_over; };
    const case_t cases[] = {
        {0, false, 0, 150, 50},  // shown at once, then held up
        {2, false, 2, 150, 52},  // held up after the frame was shown: from before the hand-off
        {2, true, 2, 148, 52},   // the same, from the reported time
        {2, false, 1, 150, 51},  // held up before it was shown: the hand-off's length too long
        {2, true, 1, 99, 51},    // the same, reported: shown at 51
        {2, true, 5, 148, 2},    // the freeze comes after the hand-off: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present_ms << " " << c.reported << " " << c.freeze_at);
        sim_options o;
        o.present_us = c.present_ms * 1000;
        o.reports_shown = c.reported;
        restart(o);
        mouse_cursor(false);  // as the tests draw their stimuli
        std::vector<sim_step> steps = sim_shift_press(right_shift_flag, 150, 80);
        steps.insert(steps.begin(), {c.freeze_at, sim_freeze(50)});
        sim_after_fill(3, steps);
        delay(400);
        show_stimulus();
        const uint64_t fill_us = sim_fills().back().time_us;
        const choice_answer a = wait_choice();
        EXPECT_EQ(a.count, c.count);
        const sim_present_record& stimulus = sim_present_log().back();
        EXPECT_EQ(stimulus.started_us, fill_us);
        EXPECT_EQ(a.onset_us, c.reported ? stimulus.shown_us : stimulus.started_us);
        EXPECT_EQ(a.handed_over_us - fill_us, c.handed_over * 1000);
    }
}

// A fore-period that wakes late delays the onset by the freeze, not more;
// the growth that follows runs its full time from its own trigger.
TEST_F(busy_machine_test, a_freeze_at_the_end_of_a_fore_period_leaves_the_growth_whole) {
    speed_settings[1] = {40, 50, 60, {10, 5, 3, 1}};
    delay(100);
    const uint64_t t0 = sim_now_ms();
    sim_at(t0 + 480, sim_freeze(50));
    delay(500);
    EXPECT_EQ(sim_now_ms(), t0 + 530);
    EXPECT_EQ(motion_trial(true, 1, 1).count, 64);
    auto edges = trigger_edges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].time_us / 1000, t0 + 530);
    EXPECT_EQ((edges[1].time_us - edges[0].time_us) / 1000, 640u);
}

TEST_F(busy_machine_test, a_freeze_inside_a_fore_period_does_not_lengthen_it) {
    for (uint64_t freeze_at : {0, 200, 940}) {  // 0: while the cleared screen is shown
        SCOPED_TRACE(freeze_at);
        delay(10);
        clear_device();  // shown during the fore-period
        const uint64_t t0 = sim_now_us();
        sim_at(t0 / 1000 + freeze_at, sim_freeze(50));
        int presents = sim_presents();
        delay(1000);
        EXPECT_EQ(sim_now_us() - t0, 1000000u);
        EXPECT_EQ(sim_presents() - presents, 1);
    }
}

// The demonstration's tones keep their 3.5 s grid: a tone that the program
// stops late leaves a shorter silence after it.
TEST_F(busy_machine_test, demonstration_tones_keep_their_times_after_a_freeze) {
    pitch_settings[1] = {{400, 500, 600, 700}};
    type_ahead("\r");
    sim_after_tone({});
    sim_after_tone({{1990, sim_freeze(50)}});  // the second tone ends 40 ms late
    sim_at(45000, sim_key(key_esc));
    pitch_test();
    const auto& tones = sim_tones();
    ASSERT_EQ(tones.size(), 24u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(tones[2 * i].time_us - tones[0].time_us), double(i) * 3500000, 100);
        EXPECT_NEAR(double(tones[2 * i + 1].time_us - tones[2 * i].time_us), i == 1 ? 2040000 : 2000000, 100);
    }
}

// Answers typed ahead: reading a key is the operator's turn, so the wait
// after it is whole even when the machine froze before it.
TEST_F(busy_machine_test, a_key_read_breaks_the_chain) {
    delay(1);
    const uint64_t t0 = sim_now_us();
    sim_at(t0 / 1000 + 5, sim_key('x'));
    sim_at(t0 / 1000 + 8, sim_freeze(30));
    delay(10);
    const uint64_t t1 = sim_now_us();
    EXPECT_GE(t1 - t0, 30000u);
    EXPECT_EQ(read_key(), 'x');
    delay(400);
    EXPECT_EQ(sim_now_us() - t1, 400000u);
}

// At real-time priority an idle loop waits for input after a few looks, so
// the display server keeps running even on one core; a count never waits.
TEST_F(busy_machine_test, at_real_time_priority_idle_polling_waits_at_once) {
    int polls[2] = {};
    for (bool realtime : {false, true}) {
        sim_options o;
        o.realtime_allowed = realtime;
        restart(o);
        raise_priority();
        EXPECT_EQ(machine_realtime().on, realtime);
        sim_at(100, sim_key('x'));
        int before = sim_polls();
        read_key();
        polls[realtime] = sim_polls() - before;

        sim_after_fill(3, sim_shift_press(right_shift_flag, 250, 80));
        delay(400);
        show_stimulus();
        EXPECT_EQ(wait_choice().count, 250);
    }
    EXPECT_GT(polls[false], 2000);      // 2 ms of looking before the first wait
    EXPECT_LT(polls[true], 100 * 20);   // at most a few looks per wait
}
