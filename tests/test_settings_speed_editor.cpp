// The speed editor's preview: the growing square, its timing in virtual
// time, keys answered within one step, and the squares left by other speeds.
#include "platform/platform.h"
#include "settings_support.h"
#include "ui/last_key.h"

using namespace settings_support;

namespace {
constexpr int square_y = 390;
constexpr int square_x[5] = {0, 88, 243, 378, 553};  // speeds 1..4
constexpr int square_entry = 3;

class speed_editor_test : public editor_test {
protected:
    static void save_delays(int s, uint16_t delay, uint8_t red = 63) {
        speed_settings[s].red = red;
        for (int k = 0; k < 4; ++k) speed_settings[s].step_delay[k] = delay;
    }
    static void write_speed_file() {
        write_file("speed.dat", all_images().at("speed.dat"));
        settings_reset();
    }
    static int half_size(int speed) { return drawn_half_size(square_x[speed], square_y, square_entry); }
};
}  // namespace

// Also on a busy machine: the program, not run for 50 ms during the growth,
// catches up, and the square keeps its times.
TEST_F(speed_editor_test, with_step_delay_10_the_square_grows_to_65_in_650_ms_and_starts_again) {
    for (bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        save_delays(1, 10);
        write_speed_file();
        const uint64_t t0 = sim_now_ms();
        if (busy) sim_at(t0 + 200, sim_freeze(50));
        // (time after the start, half-size drawn by then); the square is erased
        // at once when it reaches 65.
        const std::vector<std::pair<uint64_t, int>> expected = {
            {5, 0}, {15, 1}, {105, 10}, {325, 32}, {645, 64}, {649, 64}, {651, 0}, {665, 1}, {685, 3}};
        std::vector<std::pair<uint64_t, int>> seen;
        for (const auto& [t, r] : expected) {
            sim_inspect(t0 + t, [&seen, t] { seen.push_back({t, drawn_half_size(square_x[1], square_y, square_entry)}); });
        }
        std::vector<uint8_t> area;
        sim_inspect(t0 + 651, [&] { area = region(88 - 65, 390 - 65, 88 + 65, 390 + 65); });
        type_editor_keys(t0 + 700, "\x1b\x1b\x1b");
        ASSERT_EQ(run_editor(2), -1);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(area, std::vector<uint8_t>(131 * 131, 0));
    }
}

TEST_F(speed_editor_test, a_key_is_answered_within_one_step_of_the_longest_delay) {
    save_delays(1, 63, 10);
    save_delays(2, 63, 20);
    write_speed_file();
    const uint64_t t0 = sim_now_ms();
    std::vector<uint32_t> reds;
    std::vector<int> sizes;
    sim_at(t0 + 1000, sim_key('H'));  // red 10 -> 11 in the middle of a 63 ms step
    sim_inspect(t0 + 1002, [&] { reds.push_back(shown_red(89, square_y)); });
    sim_inspect(t0 + 1990, [&] { sizes.push_back(half_size(1)); });
    sim_at(t0 + 2000, sim_key(key_esc));  // setting 2: the preview area is cleared
    sim_inspect(t0 + 2002, [&] { sizes.push_back(half_size(1)); });
    sim_inspect(t0 + 2070, [&] {  // its first step
        sizes.push_back(half_size(1));
        reds.push_back(shown_red(89, square_y));
    });
    type_editor_keys(t0 + 2100, "\x1b\x1b");
    ASSERT_EQ(run_editor(2), -1);
    EXPECT_EQ(reds, (std::vector<uint32_t>{shown_level(11), shown_level(20)}));
    EXPECT_EQ(sizes, (std::vector<int>{31, 0, 1}));  // 15 steps of 63 ms, one ended by the key, 15 more
    EXPECT_EQ(speed_settings[1].red, 11);
}

TEST_F(speed_editor_test, every_square_changes_colour_at_once_and_each_speed_keeps_its_half_size) {
    save_delays(1, 10, 30);
    save_delays(2, 10, 5);
    write_speed_file();
    const uint64_t t0 = sim_now_ms();
    std::vector<std::vector<int>> sizes;  // half-sizes of speeds 1..4 drawn by then
    std::vector<std::vector<uint32_t>> reds;
    auto take = [&] {
        std::vector<int> s;
        std::vector<uint32_t> r;
        for (int k = 1; k <= 4; ++k) {
            s.push_back(half_size(k));
            r.push_back(shown_red(square_x[k] + 1, square_y));
        }
        sizes.push_back(s);
        reds.push_back(r);
    };
    // Steps every 10 ms from the start; a key ends the wait of a step early
    // and that step is still drawn.
    sim_at(t0 + 105, sim_key('M'));  // speed 1 at 11; speed 2 starts
    sim_inspect(t0 + 300, take);
    sim_at(t0 + 305, sim_key('K'));  // speed 2 stops at 20, speed 1 goes on from 11
    sim_inspect(t0 + 400, take);
    sim_at(t0 + 405, sim_key('M'));  // speed 1 stops at 21, speed 2 goes on from 20
    sim_inspect(t0 + 460, take);
    sim_at(t0 + 505, sim_key('H'));  // red 30 -> 31: both squares at once
    sim_inspect(t0 + 506, take);
    sim_at(t0 + 605, sim_key(key_esc));  // setting 2: an empty preview, speed 1 from the start
    sim_inspect(t0 + 610, take);
    sim_inspect(t0 + 620, take);
    type_editor_keys(t0 + 700, "\x1b\x1b");
    ASSERT_EQ(run_editor(2), -1);

    ASSERT_EQ(sizes.size(), 6u);
    EXPECT_EQ(sizes[0], (std::vector<int>{11, 19, 0, 0}));
    EXPECT_EQ(sizes[1], (std::vector<int>{20, 20, 0, 0}));
    EXPECT_EQ(sizes[2], (std::vector<int>{21, 25, 0, 0}));
    EXPECT_EQ(reds[2][0], shown_level(30));
    EXPECT_EQ(reds[2][1], shown_level(30));
    EXPECT_EQ(reds[3][0], shown_level(31));
    EXPECT_EQ(reds[3][1], shown_level(31));
    EXPECT_EQ(sizes[4], (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(sizes[5], (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(reds[5][0], shown_level(5));  // setting 2's colour
    EXPECT_EQ(speed_settings[1].red, 31);
}

TEST_F(speed_editor_test, the_box_frames_the_selected_component_of_the_selected_speed) {
    save_delays(1, 5);
    write_speed_file();
    std::vector<uint8_t> looks;
    auto frames = [&looks](int x) {
        for (int dx : {3, 23, 43, 63}) looks.push_back(sim_pixel(x + dx, 237));
    };
    sim_inspect(50, [&] {
        looks.push_back(sim_pixel(40, 225));   // the box above speed 1
        looks.push_back(sim_pixel(143, 270));  // 103 px wide
        frames(40);
    });
    type_editor_keys(100, "s>>>>");  // S, speed 4 and no further
    sim_inspect(300, [&] {
        looks.push_back(sim_pixel(40, 225));
        looks.push_back(sim_pixel(505, 225));
        looks.push_back(sim_pixel(505 + 104, 241));  // its Right face
        frames(505);
    });
    type_editor_keys(400, "\x1b\x1b\x1b");
    ASSERT_EQ(run_editor(2), -1);
    EXPECT_EQ(looks, (std::vector<uint8_t>{7, 7, 0, 8, 8, 8, 0, 7, 7, 8, 8, 8, 0}));
}
