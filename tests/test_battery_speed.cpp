// The speed test: the growing square, its times, and the test end to end.
#include "battery_fixture.h"

namespace {
class speed_test_run : public battery_test {
protected:
    void SetUp() override {
        battery_test::SetUp();
        speed_settings[1] = {40, 50, 60, {10, 5, 3, 1}};
    }
    // Extent of the square in the frame: the right-most coloured pixel of
    // row 200 minus 320 (0 when none).
    static int half_side() {
        int h = 0;
        while (h < 100 && sim_pixel(320 + h + 1, 200) == stimulus_colours[1]) ++h;
        return h;
    }
    // The demonstration of setting 1 lasts 64 steps of each speed shown,
    // plus 2.5 s after each.
    static uint64_t demonstration_ms() {
        uint64_t ms = 0;
        for (int k : demonstration_order) ms += 64u * speed_settings[1].step_delay[k - 1] + 2500;
        return ms;
    }
};
}  // namespace

TEST_F(speed_test_run, without_an_answer_the_square_grows_64_steps) {
    int at_15 = -1, at_635 = -1;
    sim_inspect(15, [&] { at_15 = half_side(); });
    sim_inspect(635, [&] { at_635 = half_side(); });
    const uint64_t trigger_us = sim_now_us();
    const motion_answer a = motion_trial(true, 1, 1);
    EXPECT_EQ(at_15, 1);  // one outline per 10 ms step
    EXPECT_EQ(at_635, 63);
    EXPECT_EQ(a.count, 64);  // 640 ms
    EXPECT_EQ(a.choice, 2);
    EXPECT_EQ(a.seen_us, 0u);
    EXPECT_EQ(a.onset_us, trigger_us);
    // A demonstration leaves the whole square, 256..384 x 136..264, on the
    // screen with its centre pixel black.
    EXPECT_EQ(half_side(), 64);
    EXPECT_EQ(sim_pixel(256, 136), stimulus_colours[1]);
    EXPECT_EQ(sim_pixel(384, 264), stimulus_colours[1]);
    EXPECT_EQ(sim_pixel(255, 200), 0);
    EXPECT_EQ(sim_pixel(320, 200), 0);
    EXPECT_EQ(sim_rgb(300, 200), (uint32_t(level_to_8bit(40)) << 16) | (uint32_t(level_to_8bit(50)) << 8) | level_to_8bit(60));
    auto edges = trigger_edges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0].level, 255);
    EXPECT_EQ(edges[1].level, 0);
    EXPECT_EQ((edges[1].time_us - edges[0].time_us) / 1000, 640u);
}

TEST_F(speed_test_run, presents_do_not_stretch_the_steps) {
    sim_options o;
    o.present_us = 3000;  // as SDL's software renderer on a slow machine
    restart(o);
    speed_settings[1] = {40, 50, 60, {10, 5, 3, 1}};
    int presents = sim_presents();
    delay(500);
    motion_trial(true, 1, 1);
    auto edges = trigger_edges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_GT(sim_presents() - presents, 30);  // the growth is shown as it goes
    EXPECT_GE(edges[1].time_us - edges[0].time_us, 640000u);
    EXPECT_LE(edges[1].time_us - edges[0].time_us, 643000u);  // at most one present after the last step
}

TEST_F(speed_test_run, a_trial_waits_for_the_answer_after_the_square_has_gone) {
    int during_wait = -1;
    sim_inspect(800, [&] { during_wait = half_side(); });
    sim_after_trigger(sim_shift_press(left_shift_flag, 900, 100));
    const motion_answer a = motion_trial(false, 1, 1);
    EXPECT_EQ(during_wait, 0);  // erased
    EXPECT_EQ(a.count, 100);    // the whole growth, the wait and the press
    EXPECT_EQ(a.choice, 1);
    EXPECT_EQ((a.seen_us - a.onset_us) / 1000, 900u);  // seen in the millisecond of the press
}

TEST_F(speed_test_run, an_answer_stops_the_growth_after_the_step_under_way) {
    for (bool demo : {true, false}) {
        SCOPED_TRACE(demo ? "demonstration" : "trial");
        restart();
        speed_settings[1] = {40, 50, 60, {10, 5, 3, 1}};
        int while_held = -1;
        sim_after_trigger(sim_shift_press(right_shift_flag | left_shift_flag, 95, 105));  // both: right
        sim_inspect(150, [&] { while_held = half_side(); });
        const motion_answer a = motion_trial(demo, 1, 1);
        EXPECT_EQ(while_held, 10);  // seen after the 10th step, at 100 ms
        EXPECT_EQ(half_side(), demo ? 10 : 0);
        EXPECT_EQ(a.choice, 0);
        EXPECT_EQ((a.seen_us - a.onset_us) / 1000, 100u);  // seen by the look after the 10th step
        EXPECT_EQ(a.count, 20);  // to the release at 200 ms
        auto edges = trigger_edges();
        ASSERT_EQ(edges.size(), 2u);
        EXPECT_EQ((edges[1].time_us - edges[0].time_us) / 1000, 200u);
    }
}

TEST_F(speed_test_run, a_trial_across_midnight_lasts_its_own_time) {
    sim_options o;
    o.start_time_of_day_ms = (23 * 3600 + 59 * 60 + 59) * 1000ull + 950;  // 23:59:59.95
    restart(o);
    speed_settings[1] = {40, 50, 60, {1, 1, 1, 1}};
    sim_after_trigger(sim_shift_press(left_shift_flag, 400, 50));
    EXPECT_EQ(motion_trial(false, 1, 1).count, 45);  // to 00:00:00.40
}

TEST_F(speed_test_run, scores_and_times_one_setting) {
    struct case_t { bool correct; int score; const char* score_text; };
    for (const case_t& c : {case_t{true, 12, "Score: 12"}, case_t{false, -12, "Score: -12"}}) {
        SCOPED_TRACE(c.score_text);
        restart();
        speed_settings[1] = {40, 50, 60, {10, 5, 3, 1}};
        let_pass(sim_after_trigger, demonstration_length);
        // Eleven answers 1.00 s after the start and one 1.34 s: 1234 hundredths.
        std::vector<uint64_t> press(12, 900);
        press[5] = 1240;
        answer_by_order(demonstration_ms() + 200, sim_after_trigger, press, c.correct, 100);
        type_ahead("\r\r\x1b");
        speed_test();
        EXPECT_TRUE(sim_script_done());
        EXPECT_EQ(current_person.speed_results[0].score, c.score);
        EXPECT_TRUE(same(current_person.speed_results[0].time, 1.02));
        expect_result_screen(c.score_text, "Time: 1.020");
        // Every presentation, the demonstration's too, raises the trigger
        // and lowers it again.
        auto edges = trigger_edges();
        ASSERT_EQ(edges.size(), 2u * (demonstration_length + trials_count));
        for (size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(edges[i].level, i % 2 ? 0 : 255);
        EXPECT_TRUE(mouse_pointer_visible());
    }
}

TEST_F(speed_test_run, demonstration_shows_the_speeds_in_order) {
    // The step delays tell the speeds apart: each presentation lasts 64 of them.
    speed_settings[1] = {40, 50, 60, {10, 20, 30, 40}};
    type_ahead("\r\x1b");
    speed_test();
    auto edges = trigger_edges();
    ASSERT_EQ(edges.size(), 2u * demonstration_length);
    for (int i = 0; i < demonstration_length; ++i) {
        uint64_t ms = (edges[size_t(2 * i + 1)].time_us - edges[size_t(2 * i)].time_us) / 1000;
        EXPECT_EQ(ms, 64u * 10 * unsigned(demonstration_order[i])) << "presentation " << i;
    }
}
