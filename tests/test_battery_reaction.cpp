// The two reaction-time tests end to end.
#include "battery_fixture.h"

namespace {
// Plays the two reaction-time tests with scripted hands and checks each hand's stored mean, the
// wait before a signal and how long the tone lasts. Key steps are timed from the signal's onset,
// so the random wait before it does not disturb them. One set of steps is queued for each trial
// before the test function runs. Setting n is read from element n of the settings table, but its
// means are stored in element n - 1 of the results.
class reaction_test_run : public battery_test {
protected:
    // Each hand's key from `left_ms` and `right_ms` after the onset, held 80 ms.
    static std::vector<sim_step> both_hands(uint64_t left_ms, uint64_t right_ms) {
        // The steps are grouped by hand, not sorted by time: with left 250 and right 180 the right
        // key's steps come last in the list but happen first.
        return {{left_ms, sim_shift_down(left_shift_flag)},
                {left_ms + 80, sim_shift_up(left_shift_flag)},
                {right_ms, sim_shift_down(right_shift_flag)},
                {right_ms + 80, sim_shift_up(right_shift_flag)}};
    }
    // Anything other than the colour test is taken to signal by a tone.
    static void after_signal(void (*test)(), const std::vector<sim_step>& steps) {
        if (test == colour_rt_test) {
            sim_after_fill(stimulus_colours[1], steps);
        } else {
            sim_after_tone(steps);
        }
    }
};
}  // namespace

TEST_F(reaction_test_run, each_hand_has_its_mean_time) {
    struct case_t { const char* name; void (*run)(); reaction_time_result* results; };
    const case_t cases[] = {{"colour", colour_rt_test, current_person.rt_colour_results},
                            {"sound", sound_rt_test, current_person.rt_sound_results}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        rt_colour_settings[1] = {63, 20, 0};
        rt_sound_settings[1] = {1000};
        mark_results();
        // Left 11 x 300 + 306 = 3606 ms, right 11 x 416 + 424 = 5000 ms.
        for (int t = 0; t < trials_count; ++t) {
            bool last = t == trials_count - 1;
            after_signal(c.run, both_hands(last ? 306 : 300, last ? 424 : 416));
        }
        type_ahead("\r\x1b");
        c.run();
        EXPECT_TRUE(sim_script_done());
        EXPECT_TRUE(same(c.results[0].left_time, 0.3));
        EXPECT_TRUE(same(c.results[0].right_time, 0.416));
        EXPECT_TRUE(marked(c.results[1]));
        EXPECT_EQ(battery.current_setting, 1);
        expect_result_screen("Time left:  0.300", "Time right:  0.416");
        EXPECT_TRUE(mouse_pointer_visible());
        EXPECT_TRUE(sim_port_writes().empty());
        EXPECT_EQ(tone_frequency_hz(), 0u);
    }
}

TEST_F(reaction_test_run, the_colour_signal_fills_the_screen_after_a_random_wait) {
    rt_colour_settings[1] = {63, 20, 0};
    rt_colour_settings[2] = {0, 40, 63};
    for (int t = 0; t < 2 * trials_count; ++t) after_signal(colour_rt_test, both_hands(200, 200));
    type_ahead("\r \r\x1b");
    colour_rt_test();
    std::vector<uint64_t> signals, blacks;
    for (const auto& f : sim_fills()) (f.colour == stimulus_colours[1] ? signals : blacks).push_back(f.time_us);
    ASSERT_EQ(signals.size(), 24u);
    // Every signal comes 400 to 2399 ms after the screen went black.
    for (uint64_t s : signals) {
        uint64_t black = 0;
        for (uint64_t b : blacks)
            if (b < s) black = b;
        EXPECT_GE(s - black, 400000u);
        EXPECT_LT(s - black, 2400000u);
    }
    // Colour register 3 keeps the last setting's signal colour.
    put_pixel(0, 0, stimulus_colours[1]);
    EXPECT_EQ(sim_rgb(0, 0), (uint32_t(level_to_8bit(0)) << 16) | (uint32_t(level_to_8bit(40)) << 8) | level_to_8bit(63));
    EXPECT_EQ(battery.current_setting, 2);
}

// On an output that is heard 23 ms after the call the stored means are
// still the times from the tone as heard.
TEST_F(reaction_test_run, sound_times_run_from_the_tone_as_heard) {
    sim_options o;
    o.tone_latency_us = 23000;
    restart(o);
    rt_sound_settings[1] = {1000};
    for (int t = 0; t < trials_count; ++t) sim_after_tone(both_hands(250, 300));
    type_ahead("\r\x1b");
    sound_rt_test();
    // The answers are scripted from the heard tone, so timing from the call would add the 23 ms
    // and give 0.273 here and 0.323 for the right hand.
    EXPECT_TRUE(same(current_person.rt_sound_results[0].left_time, 0.25));
    EXPECT_TRUE(same(current_person.rt_sound_results[0].right_time, 0.3));
}

TEST_F(reaction_test_run, the_tone_lasts_until_both_keys_are_up) {
    rt_sound_settings[1] = {1000};
    // The right key goes down first and is up by 191 + 80 = 271 ms at the latest, so the left
    // key's release decides when the tone ends.
    for (int t = 0; t < trials_count; ++t) sim_after_tone(both_hands(250, 180 + uint64_t(t)));
    type_ahead("\r\x1b");
    sound_rt_test();
    const auto& tones = sim_tones();
    ASSERT_EQ(tones.size(), 24u);
    for (size_t t = 0; t < 12; ++t) {
        EXPECT_EQ(tones[2 * t].hz, 1000u);
        EXPECT_EQ(tones[2 * t + 1].hz, 0u);
        uint64_t lasted_us = tones[2 * t + 1].time_us - tones[2 * t].time_us;
        EXPECT_GE(lasted_us, 330000u);  // the left key is up at 250 + 80 ms
        EXPECT_LT(lasted_us, 331000u);
        if (t > 0) {
            // The record before a tone's start is the silence that ended the previous tone, so the
            // first trial has nothing to measure from.
            uint64_t wait_us = tones[2 * t].time_us - tones[2 * t - 1].time_us;
            EXPECT_GE(wait_us, 400000u);
            EXPECT_LT(wait_us, 2400000u);
        }
    }
    EXPECT_TRUE(same(current_person.rt_sound_results[0].left_time, 0.25));
    EXPECT_TRUE(same(current_person.rt_sound_results[0].right_time, 0.185));  // 180..191: 2226 div 12
}

// On an output that does not say when a tone is heard (SDL's drivers), the
// instructions warn, with how much too long every time is, before the test
// starts; on every other output they are as they were.
TEST_F(reaction_test_run, the_sound_test_warns_before_it_starts_on_an_output_that_does_not_time_its_tones) {
    auto instructions = [&](bool timed, int64_t late_us) {
        sim_options o;
        o.sound_timed = timed;
        o.sound_late_us = late_us;
        restart(o);
        rt_sound_settings[1] = {1000};
        type_ahead("\x1b");  // Esc at the start prompt
        sound_rt_test();
        EXPECT_TRUE(sim_tones().empty());
        return sim_frame();
    };
    const std::vector<uint8_t> timed = instructions(true, -1);
    const std::vector<uint8_t> measured = instructions(false, 4637);
    const std::vector<uint8_t> unmeasured = instructions(false, -1);
    auto rows_differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& first, int& last) {
        first = last = -1;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            const int y = static_cast<int>(i / 640);
            if (first < 0) first = y;
            last = y;
        }
    };
    int first = 0, last = 0;
    rows_differing(timed, measured, first, last);
    EXPECT_GE(first, 330);  // below the instructions, above the start prompt
    EXPECT_LE(last, 367);
    rows_differing(measured, unmeasured, first, last);
    EXPECT_GE(first, 345) << "the figure is in the second line";
    EXPECT_LE(last, 352);
}
