// SHIFT-key answers counted in 1 ms steps, and the printer-port trigger.
#include "input/response.h"
#include "input/trigger.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {
class response_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        init_graphics();
    }
    // A full-screen stimulus, as the tests draw it.
    static void show_stimulus() {
        set_fill_style(solid_fill, 3);
        bar(0, 0, get_max_x(), get_max_y());
    }
};
}  // namespace

TEST_F(response_test, wait_choice_counts_from_the_onset_and_names_the_key) {
    struct case_t { uint8_t keys; uint64_t after_ms; int32_t count; uint8_t choice; };
    const case_t cases[] = {
        {right_shift_flag, 523, 523, 0},
        {left_shift_flag, 180, 180, 1},
        {right_shift_flag | left_shift_flag, 300, 300, 0},  // both: right
    };
    for (const auto& c : cases) {
        sim_after_fill(3, sim_shift_press(c.keys, c.after_ms, 120));
        delay(400);
        show_stimulus();
        const choice_answer a = wait_choice();
        EXPECT_EQ(a.count, c.count);
        EXPECT_EQ(a.choice, c.choice);
        EXPECT_EQ(shift_flags(), 0);  // returned after the release
        EXPECT_GE(sim_now_ms() - sim_fills().back().time_us / 1000, c.after_ms + 120);
    }
}

TEST_F(response_test, a_key_held_before_the_call_gives_1) {
    sim_at(10, sim_shift_down(left_shift_flag));
    sim_at(900, sim_shift_up(left_shift_flag));
    delay(50);
    const choice_answer held = wait_choice();
    EXPECT_EQ(held.count, 1);
    EXPECT_EQ(held.choice, 1);
    EXPECT_GE(sim_now_ms(), 900u);

    sim_at(1000, sim_shift_down(right_shift_flag | left_shift_flag));
    sim_at(1000, sim_shift_down(left_shift_flag));
    sim_at(1100, sim_shift_up(right_shift_flag));
    sim_at(1100, sim_shift_up(left_shift_flag));
    delay(150);
    const hands_answer hands = wait_both_hands();
    EXPECT_EQ(hands.left_count, 1);
    EXPECT_EQ(hands.right_count, 1);
}

TEST_F(response_test, both_hands_are_counted_separately) {
    sim_after_fill(3, {{180, sim_shift_down(left_shift_flag)},
                       {250, sim_shift_up(left_shift_flag)},
                       {420, sim_shift_down(right_shift_flag)},
                       {500, sim_shift_up(right_shift_flag)}});
    delay(1000);
    show_stimulus();
    const hands_answer hands = wait_both_hands();
    EXPECT_EQ(hands.left_count, 180);
    EXPECT_EQ(hands.right_count, 420);
}

// A tone is heard some time after sound() on a real output; the count runs
// from when it is heard, for both routines, and once only: a later count
// with no new tone runs from its own start.
TEST_F(response_test, a_tone_is_counted_from_when_it_is_heard) {
    for (uint64_t latency_us : {uint64_t(0), uint64_t(23000), uint64_t(61500)}) {
        SCOPED_TRACE(latency_us);
        sim_options o;
        o.tone_latency_us = latency_us;
        start(o);
        init_graphics();
        sim_after_tone(sim_shift_press(right_shift_flag, 250, 80));
        sound(1000);
        EXPECT_EQ(wait_choice().count, 250);
        no_sound();
        sim_after_tone({{180, sim_shift_down(left_shift_flag)},
                        {260, sim_shift_up(left_shift_flag)},
                        {420, sim_shift_down(right_shift_flag)},
                        {500, sim_shift_up(right_shift_flag)}});
        sound(700);
        const hands_answer hands = wait_both_hands();
        no_sound();
        EXPECT_EQ(hands.left_count, 180);
        EXPECT_EQ(hands.right_count, 420);
        // No tone since: counted from the call.
        show_stimulus();
        sim_at(sim_now_ms() + 100, sim_shift_down(right_shift_flag));
        sim_at(sim_now_ms() + 200, sim_shift_up(right_shift_flag));
        EXPECT_EQ(wait_choice().count, 100);
    }
}

// The key's time is when it came, not the end of the step that counted it:
// a tone heard 61.5 ms after sound() puts every whole-millisecond press half
// a step into its step. A key held since before the onset is seen at the
// onset; one that came while the program did not run, when it ran again.
TEST_F(response_test, a_press_is_seen_when_it_came_within_the_step_that_counts_it) {
    for (bool realtime : {false, true}) {
        SCOPED_TRACE(realtime ? "real-time priority" : "normal priority");
        sim_options o;
        o.tone_latency_us = 61500;
        o.realtime_on = realtime;
        start(o);
        init_graphics();
        delay(100);
        sim_at(400, sim_shift_down(left_shift_flag));
        sim_at(640, sim_shift_down(right_shift_flag));
        sim_at(800, sim_shift_up(left_shift_flag));
        sim_at(800, sim_shift_up(right_shift_flag));
        sound(1000);  // heard at 161.5 ms
        const hands_answer hands = wait_both_hands();
        no_sound();
        EXPECT_EQ(hands.onset_us, 161500u);
        EXPECT_EQ(hands.handed_over_us, 161500u);  // a tone's onset
        EXPECT_EQ(hands.left_count, 239);  // 238.5 ms: counted by the step that ends at 239
        EXPECT_EQ(hands.right_count, 479);
        EXPECT_EQ(hands.left_seen_us - hands.onset_us, 238500u);
        EXPECT_EQ(hands.right_seen_us - hands.onset_us, 478500u);

        sim_at(1000, sim_shift_down(right_shift_flag));
        sim_at(1300, sim_shift_up(right_shift_flag));
        delay(100);  // to 900 ms
        sound(700);  // heard at 961.5 ms
        const choice_answer tone = wait_choice();
        EXPECT_EQ(tone.count, 39);
        EXPECT_EQ(tone.onset_us, 961500u);
        EXPECT_EQ(tone.seen_us - tone.onset_us, 38500u);
        no_sound();

        // Held since before the onset: seen at once.
        sim_at(1400, sim_shift_down(left_shift_flag));
        sim_at(1700, sim_shift_up(left_shift_flag));
        delay(150);  // to 1450 ms
        sound(1500);
        const choice_answer held = wait_choice();
        EXPECT_EQ(held.count, 1);
        EXPECT_EQ(held.choice, 1);
        EXPECT_EQ(held.seen_us, held.onset_us);
        no_sound();

        // Pressed while the program stood still: taken in when it ran again.
        delay(200);
        const uint64_t from_ms = sim_now_ms();
        sim_at(from_ms + 190, sim_freeze(30));
        sim_at(from_ms + 200, sim_shift_down(right_shift_flag));
        sim_at(from_ms + 300, sim_shift_up(right_shift_flag));
        sound(1000);
        const choice_answer late = wait_choice();
        EXPECT_EQ(late.count, 159);  // counted until it could be seen
        EXPECT_EQ(late.seen_us, (from_ms + 220) * 1000);
        no_sound();
    }
}

TEST_F(response_test, poll_choice_looks_once) {
    EXPECT_FALSE(poll_choice().down);
    EXPECT_LT(sim_now_ms(), 10u);  // at once without a key
    sim_at(10, sim_shift_down(right_shift_flag | left_shift_flag));
    sim_at(10, sim_shift_down(left_shift_flag));
    sim_at(60, sim_shift_up(right_shift_flag));
    sim_at(70, sim_shift_up(left_shift_flag));
    delay(20);
    const key_look look = poll_choice();
    EXPECT_TRUE(look.down);
    EXPECT_EQ(look.choice, 0);
    EXPECT_EQ(look.seen_us / 1000, 20u);  // when it looked
    EXPECT_GE(sim_now_ms(), 70u);
}

TEST_F(response_test, a_tap_during_the_fore_period_is_not_seen) {
    sim_at(100, sim_shift_down(left_shift_flag));
    sim_at(150, sim_shift_up(left_shift_flag));
    sim_after_fill(3, sim_shift_press(left_shift_flag, 200));
    delay(400);
    show_stimulus();
    EXPECT_EQ(wait_choice().count, 200);
}

TEST_F(response_test, other_keys_stay_in_the_buffer) {
    sim_after_fill(3, {{50, sim_key('x')}, {60, sim_key(27)}});
    sim_after_fill(3, {});
    show_stimulus();
    sim_at(sim_now_ms() + 100, sim_shift_press(right_shift_flag | left_shift_flag, 0));
    EXPECT_EQ(wait_both_hands().left_count, 100);
    ASSERT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(read_key(), 27);
}

TEST_F(response_test, the_stimulus_is_on_the_display_when_the_count_starts) {
    sim_after_fill(3, sim_shift_press(right_shift_flag, 100));
    delay(400);
    show_stimulus();
    int before = sim_presents();
    wait_choice();
    EXPECT_EQ(sim_presents(), before + 1);
}

TEST_F(response_test, trigger_writes_sixteen_levels_to_lpt1) {
    trigger_high();
    trigger_low();
    trigger_low();  // low after low: no edge
    ASSERT_EQ(sim_port_writes().size(), 48u);
    for (size_t i = 0; i < 48; ++i) EXPECT_EQ(sim_port_writes()[i].value, i < 16 ? 255 : 0) << i;

    sim_options o;
    o.port = false;
    start(o);
    trigger_high();
    EXPECT_TRUE(sim_port_writes().empty());
}
