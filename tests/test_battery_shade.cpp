// The colour shade test end to end with a scripted participant.
#include <array>

#include "battery_fixture.h"

namespace {
class shade_test_run : public battery_test {
protected:
    // Answers shade i with the right key when right[i - 1], the n-th
    // answer 523 + n ms after its onset (n = 0..11), the last one `extra_ms`
    // later still.
    static void answer_shades(std::array<bool, 4> right, uint64_t extra_ms = 0, uint64_t hold_ms = 80) {
        uint64_t n = 0;
        for (int i = 1; i <= 4; ++i) {
            for (int j = 0; j < 3; ++j, ++n) {
                uint64_t after = 523 + n + (n == 11 ? extra_ms : 0);
                sim_after_fill(stimulus_colours[i], sim_shift_press(key_for(i, right[size_t(i - 1)]), after, hold_ms));
            }
        }
    }
};
}  // namespace

TEST_F(shade_test_run, scores_and_times_one_setting) {
    struct case_t {
        std::array<bool, 4> right;
        uint64_t extra_ms;
        int score;
        double time;
        const char* score_text;
        const char* time_text;
    };
    const case_t cases[] = {
        {{true, true, true, true}, 0, 12, 0.528, "Score: 12", "Time: 0.528"},        // 6342 ms
        {{false, false, false, false}, 5, -12, 0.528, "Score: -12", "Time: 0.528"},  // 6347 ms: div 12 drops the rest
        {{true, true, false, false}, 12, 0, 0.529, "Score:  0", "Time: 0.529"},      // 6354 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score_text);
        restart();
        answer_shades(c.right, c.extra_ms);
        type_ahead("\r\x1b");
        shade_test();
        EXPECT_TRUE(sim_script_done());
        EXPECT_EQ(current_person.shade_results[0].score, c.score);
        EXPECT_TRUE(same(current_person.shade_results[0].time, c.time));
        expect_result_screen(c.score_text, c.time_text);
    }
}

TEST_F(shade_test_run, the_trigger_is_high_from_each_shade_to_its_release) {
    answer_shades({true, true, true, true}, 0, 200);
    type_ahead("\r\x1b");
    shade_test();
    std::vector<sim_fill_record> shades;
    for (const auto& f : sim_fills())
        if (f.colour != 0) shades.push_back(f);
    ASSERT_EQ(shades.size(), 12u);
    auto edges = trigger_edges();
    ASSERT_EQ(edges.size(), 24u);  // none during the demonstration
    for (size_t t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(edges[2 * t].level, 255);
        EXPECT_EQ(edges[2 * t].time_us, shades[t].time_us);
        EXPECT_EQ(edges[2 * t + 1].level, 0);
        // Low once the answer's key is up again (523 + t ms, held 200 ms).
        uint64_t release_us = shades[t].time_us;
        EXPECT_GE(edges[2 * t + 1].time_us, release_us + (523 + 200) * 1000);
        EXPECT_LT(edges[2 * t + 1].time_us, release_us + (534 + 201) * 1000);
    }
}

TEST_F(shade_test_run, demonstration_shows_the_four_shades_with_their_keys) {
    std::vector<uint8_t> demo;
    sim_inspect(100, [&] { demo = sim_frame(); });
    sim_at(200, sim_key(key_esc));
    shade_test();
    // Bars at x 20-155, 175-310, 330-465, 485-620, y 220-365.
    for (int i = 1; i <= 4; ++i) {
        int x1 = 20 + 155 * (i - 1), x2 = 155 * i;
        SCOPED_TRACE(i);
        EXPECT_EQ(demo[220 * 640 + x1], stimulus_colours[i]);
        EXPECT_EQ(demo[365 * 640 + x2], stimulus_colours[i]);
        EXPECT_NE(demo[219 * 640 + x1], stimulus_colours[i]);
        EXPECT_NE(demo[366 * 640 + x2], stimulus_colours[i]);
        EXPECT_NE(demo[300 * 640 + x2 + 1], stimulus_colours[i]);
    }
    // The text style is the default font again when the test returns.
    EXPECT_EQ(text_height("M"), 8);
}
