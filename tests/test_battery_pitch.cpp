// The pitch test: its demonstration, and the test end to end.
#include "battery_fixture.h"

namespace {
class pitch_test_run : public battery_test {
protected:
    void SetUp() override {
        battery_test::SetUp();
        pitch_settings[1] = {{400, 500, 600, 700}};
    }
    static constexpr uint64_t demonstration_ms = 12 * 3500;
};
}  // namespace

TEST_F(pitch_test_run, demonstration_plays_twelve_tones_that_nothing_interrupts) {
    type_ahead("\r");
    sim_at(5000, sim_shift_press(left_shift_flag, 0, 300));
    sim_at(9000, sim_key(key_esc));  // answers the start prompt once the demonstration is over
    std::vector<uint8_t> label;
    sim_inspect(4000, [&] { label = sim_frame(); });  // tone 2 with its key's name
    pitch_test();
    const auto& tones = sim_tones();
    ASSERT_EQ(tones.size(), 24u);
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tones[2 * i].hz, pitch_settings[1].frequency[demonstration_order[i] - 1]);
        EXPECT_NEAR(double(tones[2 * i].time_us - tones[0].time_us), double(i) * 3500000, 100);
        EXPECT_EQ(tones[2 * i + 1].hz, 0u);
        EXPECT_NEAR(double(tones[2 * i + 1].time_us - tones[2 * i].time_us), 2000000, 100);
    }
    EXPECT_EQ(tone_frequency_hz(), 0u);
    EXPECT_EQ(input_state.last_key, key_esc);
    EXPECT_GE(sim_now_ms(), demonstration_ms);
    // "Right shift" at (245, 320) in the default font, white.
    clear_device();
    set_color(15);
    set_text_style(default_font, 0, 0);
    set_text_justify(left_text, top_text);
    out_text_xy(245, 320, "Right shift");
    auto expected = sim_frame();
    for (int y = 320; y < 340; ++y)
        for (int x = 245; x < 445; ++x) ASSERT_EQ(label[size_t(y * 640 + x)], expected[size_t(y * 640 + x)]) << x << "," << y;
}

TEST_F(pitch_test_run, scores_and_times_one_setting) {
    struct case_t {
        bool correct;
        std::vector<uint64_t> press;
        int score;
        double time;
        const char* score_text;
        const char* time_text;
    };
    const case_t cases[] = {
        {true, {523, 524, 525, 526, 527, 528, 529, 530, 531, 532, 533, 534}, 12, 0.528, "Score: 12", "Time: 0.528"},
        {false, {600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 600, 611}, -12, 0.6, "Score: -12", "Time: 0.600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score_text);
        restart();
        pitch_settings[1] = {{400, 500, 600, 700}};
        let_pass(sim_after_tone, demonstration_length);
        answer_by_order(demonstration_ms + 1000, sim_after_tone, c.press, c.correct);
        type_ahead("\r\r\x1b");
        pitch_test();
        EXPECT_TRUE(sim_script_done());
        EXPECT_EQ(current_person.pitch_results[0].score, c.score);
        EXPECT_TRUE(same(current_person.pitch_results[0].time, c.time));
        expect_result_screen(c.score_text, c.time_text);
        EXPECT_EQ(tone_frequency_hz(), 0u);
        EXPECT_TRUE(sim_port_writes().empty());
        // Each tone sounds from 2 s after the last answer until its key is up.
        const auto& tones = sim_tones();
        ASSERT_EQ(tones.size(), 2u * (demonstration_length + trials_count));
        for (size_t t = 1; t < trials_count; ++t) {
            const auto& on = tones[2 * (demonstration_length + t)];
            const auto& previous_off = tones[2 * (demonstration_length + t) - 1];
            EXPECT_EQ(on.hz, pitch_settings[1].frequency[battery.trial_order[t + 1] - 1]);
            EXPECT_NEAR(double(on.time_us - previous_off.time_us), 2000000, 100);
        }
    }
}

TEST_F(pitch_test_run, silent_tones_are_still_scored) {
    pitch_settings[1] = {{0, 18, 10, 0}};
    // No tone starts: the participant answers 2.1 s after each black screen,
    // always with the left key. The first tone follows the third clear.
    sim_after_fill(0, {});
    sim_after_fill(0, {});
    for (int t = 0; t < trials_count; ++t) sim_after_fill(0, sim_shift_press(left_shift_flag, 2100));
    type_ahead("\r\r\x1b");
    pitch_test();
    EXPECT_EQ(sim_tones().size(), size_t(demonstration_length + trials_count));  // the NoSound calls only
    for (const auto& tone : sim_tones()) EXPECT_EQ(tone.hz, 0u);
    EXPECT_EQ(current_person.pitch_results[0].score, 9 - 3);  // tone 2 wants the right key
    EXPECT_TRUE(same(current_person.pitch_results[0].time, 0.1));
}

// The demonstration on a station whose presents are slow and whose tones are
// heard an output lead after they are asked for: every tone lasts 2000 ms
// and every silence 1500 ms, and each key's name is on the display while its
// tone is heard, from its onset to its end.
TEST_F(pitch_test_run, demonstration_tones_and_labels_keep_their_times_with_slow_presents_and_a_lead) {
    struct row {
        uint64_t present_us, lead_us;
    };
    const std::vector<row> rows = {{0, 0}, {20000, 0}, {0, 50000}, {20000, 50000}, {3000, 13600}};
    for (const row& r : rows) {
        SCOPED_TRACE("present " + std::to_string(r.present_us) + " us, lead " + std::to_string(r.lead_us) + " us");
        sim_options o;
        o.present_us = r.present_us;
        o.tone_latency_us = r.lead_us;
        o.keep_shown = true;
        // Once to learn when the tones are heard, then again looking at the
        // display just before and just after each change.
        restart(o);
        pitch_settings[1] = {{400, 500, 600, 700}};
        type_ahead("\r");
        sim_at(60000, sim_key(key_esc));
        pitch_test();
        const std::vector<sim_tone_record> tones = sim_tones();
        ASSERT_EQ(tones.size(), 2u * demonstration_length);
        for (size_t i = 0; i < tones.size(); ++i) {
            SCOPED_TRACE(i);
            if (i + 1 < tones.size()) {
                EXPECT_NEAR(double(tones[i + 1].time_us - tones[i].time_us), i % 2 == 0 ? 2000000 : 1500000, 100);
            }
        }

        restart(o);
        pitch_settings[1] = {{400, 500, 600, 700}};
        type_ahead("\r");
        sim_at(60000, sim_key(key_esc));
        auto label_shown = [] {
            const std::vector<uint8_t> shown = sim_shown_frame();
            for (int y = 320; y < 340; ++y)
                for (int x = 245; x < 445; ++x)
                    if (!shown.empty() && shown[size_t(y * 640 + x)] == 15) return true;
            return false;
        };
        std::vector<std::string> wrong;
        for (size_t i = 0; i < tones.size(); ++i) {
            const bool on = tones[i].hz != 0;
            const uint64_t at_ms = tones[i].time_us / 1000;
            sim_inspect(at_ms - 1, [&, i, on] {
                if (label_shown() == on) wrong.push_back("change " + std::to_string(i) + ": 1 ms before");
            });
            sim_inspect(at_ms + r.present_us / 1000 + 1, [&, i, on] {
                if (label_shown() != on) wrong.push_back("change " + std::to_string(i) + ": 1 ms after");
            });
        }
        pitch_test();
        EXPECT_EQ(sim_tones().size(), tones.size());
        EXPECT_EQ(wrong, std::vector<std::string>{});
    }
}
