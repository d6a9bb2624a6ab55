// What the five tests share: the trial order, the prompts, Esc, and keys
// typed ahead.
#include <array>
#include <set>

#include "battery_fixture.h"

namespace {
// Runs whole tests against scripted input: key presses are queued first, then the test function is
// called and works through them, so everything must be scheduled before that call.
class frame_test : public battery_test {
protected:
    // Answers the twelve shades of a setting correctly, 300 ms after each onset.
    static void answer_shades() {
        // The dealt order is not known in advance, so the presses are tied to the stimulus colour
        // instead of the trial number. Three for each of four colours matches the twelve trials
        // whatever their order.
        for (int i = 1; i <= 4; ++i)
            for (int j = 0; j < 3; ++j) sim_after_fill(stimulus_colours[i], sim_shift_press(key_for(i, true), 300));
    }
};
}  // namespace

TEST_F(frame_test, trial_order_deals_each_stimulus_three_times) {
    std::set<std::array<uint8_t, trials_count>> orders;
    for (int run = 0; run < 200; ++run) {
        delay(7);  // another seed from the clock
        make_trial_order();
        int count[5] = {};
        std::array<uint8_t, trials_count> order{};
        for (int t = 1; t <= trials_count; ++t) {
            // These two must be ASSERT, not EXPECT: the value indexes count[5] just below, and a
            // bad one would write outside it.
            ASSERT_GE(battery.trial_order[t], 1);
            ASSERT_LE(battery.trial_order[t], 4);
            ++count[battery.trial_order[t]];
            order[size_t(t - 1)] = battery.trial_order[t];
        }
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(count[k], 3) << "stimulus " << k;
        orders.insert(order);
    }
    // Repeats are possible by chance, so the bound tolerates up to nine of them in 200 runs. A
    // seed that hardly changed would give far fewer distinct orders.
    EXPECT_GT(orders.size(), 190u);  // 369600 orders are possible
}

TEST_F(frame_test, esc_at_the_first_prompt_stores_nothing) {
    struct case_t { const char* name; void (*run)(); };
    const case_t cases[] = {{"shade", shade_test}, {"speed", speed_test}, {"pitch", pitch_test},
                            {"colour rt", colour_rt_test}, {"sound rt", sound_rt_test}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        mark_results();
        type_ahead("\x1b");
        c.run();
        // The results of all five tests are checked in each case, so a test that writes into
        // another's results is caught too.
        for (int s = 0; s < 3; ++s) {
            EXPECT_TRUE(marked(current_person.shade_results[s]));
            EXPECT_TRUE(marked(current_person.speed_results[s]));
            EXPECT_TRUE(marked(current_person.pitch_results[s]));
            EXPECT_TRUE(marked(current_person.rt_colour_results[s]));
            EXPECT_TRUE(marked(current_person.rt_sound_results[s]));
        }
        EXPECT_TRUE(mouse_pointer_visible());
        EXPECT_TRUE(sim_tones().empty());
        EXPECT_TRUE(sim_port_writes().empty());
        EXPECT_EQ(battery.current_setting, 1);
        EXPECT_EQ(input_state.last_key, key_esc);
        // The Esc was consumed by the prompt and is not left over for whoever reads keys next.
        EXPECT_FALSE(key_pressed());
    }
}

TEST_F(frame_test, esc_at_the_continue_prompt_keeps_the_setting_done) {
    mark_results();
    answer_shades();
    // Enter answers the start prompt, Esc the continue prompt after setting 1. Twelve correct
    // answers at 300 ms give score 12 and mean 0.300.
    type_ahead("\r\x1b");
    shade_test();
    EXPECT_EQ(current_person.shade_results[0].score, 12);
    EXPECT_TRUE(same(current_person.shade_results[0].time, 0.3));
    EXPECT_TRUE(marked(current_person.shade_results[1]));
    EXPECT_TRUE(marked(current_person.shade_results[2]));
    EXPECT_TRUE(marked(current_person.speed_results[0]));
    EXPECT_EQ(battery.current_setting, 1);
    EXPECT_TRUE(mouse_pointer_visible());
    expect_result_screen("Score: 12", "Time: 0.300");
}

TEST_F(frame_test, any_other_key_goes_on_and_the_shades_stay_in_the_palette) {
    // Each inner list is one colour channel over the four stimuli, so stimulus 1 of setting 2 is
    // (63, 0, 0) and stimulus 4 is (40, 41, 42). The settings differ in every shade, so entries
    // left from setting 1 would show.
    shade_settings[1] = {{10, 11, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}};
    shade_settings[2] = {{63, 0, 5, 40}, {0, 63, 5, 41}, {0, 0, 63, 42}};
    mark_results();
    answer_shades();
    type_ahead(" x\x1b");  // start, continue, then Esc at the start of setting 2
    shade_test();
    EXPECT_EQ(current_person.shade_results[0].score, 12);
    EXPECT_TRUE(marked(current_person.shade_results[1]));
    EXPECT_EQ(battery.current_setting, 2);
    // Setting 2's demonstration is on the screen in its own shades, and the
    // entries keep them after the test.
    for (int i = 1; i <= 4; ++i) {
        const auto& s = shade_settings[2];
        uint32_t rgb = (uint32_t(level_to_8bit(s.red[i - 1])) << 16) | (uint32_t(level_to_8bit(s.green[i - 1])) << 8) |
                       level_to_8bit(s.blue[i - 1]);
        // A column inside bar i: 80 for bar 1, 545 for bar 4.
        int x = 20 + 155 * (i - 1) + 60;
        EXPECT_EQ(sim_pixel(x, 300), stimulus_colours[i]) << "bar " << i;
        EXPECT_EQ(sim_rgb(x, 300), rgb) << "shade " << i;
    }
}

TEST_F(frame_test, esc_typed_during_the_trials_ends_after_the_result_screen) {
    mark_results();
    answer_shades();
    type_ahead("\r");
    // The key waits unread through the remaining trials and then answers the continue prompt, so
    // setting 1 is still scored in full.
    sim_at(3000, sim_key(key_esc));  // while the shades come
    shade_test();
    EXPECT_EQ(current_person.shade_results[0].score, 12);
    EXPECT_TRUE(marked(current_person.shade_results[1]));
    EXPECT_EQ(battery.current_setting, 1);
    EXPECT_EQ(input_state.last_key, key_esc);
    expect_result_screen("Score: 12", "Time: 0.300");
}
