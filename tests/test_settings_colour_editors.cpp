// The colour editors on the screen: the value box where the selection is,
// the swatches and their live colours, the numbers in the box.
#include "platform/platform.h"
#include "settings_support.h"

using namespace settings_support;

namespace {
class colour_editor_test : public editor_test {
protected:
    // The number as the box writes it at (x, 255): right-aligned in two
    // characters, black on the box's dark grey. Drawn in a scratch corner.
    static std::vector<uint8_t> number_picture(int value) {
        set_fill_style(solid_fill, 8);
        bar(0, 0, 15, 7);
        set_color(0);
        set_text_style(default_font, 0, 0);
        set_text_justify(left_text, top_text);
        out_text_xy(0, 0, int_to_text(value, 2));
        return region(0, 0, 15, 7);
    }
    static std::vector<uint8_t> number_shown(int x) { return region(x, 255, x + 15, 262); }
};
}  // namespace

TEST_F(colour_editor_test, the_box_follows_the_shade_and_the_swatch_its_levels) {
    struct look {
        int item;                         // shade 0..3 whose box shows
        std::vector<uint8_t> red_number;  // the red number in that box
        uint32_t swatch_red;              // as the display shows shade 1's swatch
        uint8_t g_frame;                  // pixel on the frame round "G"
    };
    std::vector<look> looks;
    auto take = [&looks] {
        look l{};
        for (int k = 0; k < 4; ++k) {
            const int x = 40 + 155 * k;
            if (sim_pixel(x, 225) == 7 && sim_pixel(x + 85, 270) == 7) l.item = k;
        }
        const int x = 40 + 155 * l.item;
        l.red_number = number_shown(x + 5);
        l.swatch_red = shown_red(80, 400);
        l.g_frame = sim_pixel(x + 24, 237);
        looks.push_back(l);
    };
    shade_settings[1].red[0] = 20;
    shade_settings[2].red[3] = 5;
    write_file("colors.dat", all_images().at("colors.dat"));
    settings_reset();
    type_editor_keys(100, "^^^");  // shade 1's red 20 -> 23
    sim_inspect(200, take);
    type_editor_keys(300, ">>>>");  // to shade 4, and no further
    sim_inspect(400, take);
    type_editor_keys(500, "g\x1b");  // setting 2: shade 1, green still chosen
    sim_inspect(600, take);
    type_editor_keys(700, "\x1b\x1b");
    ASSERT_EQ(run_editor(1), -1);

    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0].item, 0);
    EXPECT_EQ(looks[0].red_number, number_picture(23));
    EXPECT_EQ(looks[0].swatch_red, shown_level(23));
    EXPECT_EQ(looks[0].g_frame, 8);  // R framed, not G
    EXPECT_EQ(looks[1].item, 3);
    EXPECT_EQ(looks[1].red_number, number_picture(0));
    EXPECT_EQ(looks[2].item, 0);
    EXPECT_EQ(looks[2].g_frame, 0);
    EXPECT_EQ(looks[2].swatch_red, shown_level(0));  // setting 2's shade 1
}

TEST_F(colour_editor_test, swatches_show_the_four_shades_in_their_own_entries) {
    for (int k = 0; k < 4; ++k) shade_settings[1].red[k] = uint8_t(10 * (k + 1));
    write_file("colors.dat", all_images().at("colors.dat"));
    settings_reset();
    std::vector<uint8_t> entries;
    std::vector<uint32_t> reds;
    sim_inspect(100, [&] {
        for (int k = 1; k <= 4; ++k) {
            const int x1 = 20 + 155 * (k - 1), x2 = 155 * k;
            for (int x : {x1, x2}) {
                for (int y : {320, 465}) entries.push_back(sim_pixel(x, y));
            }
            entries.push_back(sim_pixel(x1 - 1, 400));  // black beside the swatch
            reds.push_back(shown_red(x1 + 10, 400));
        }
    });
    type_editor_keys(200, "\x1b\x1b\x1b");
    ASSERT_EQ(run_editor(1), -1);
    const std::vector<uint8_t> expected_entries = {3, 3, 3, 3, 0, 11, 11, 11, 11, 0, 10, 10, 10, 10, 0,
                                                   14, 14, 14, 14, 0};
    EXPECT_EQ(entries, expected_entries);
    EXPECT_EQ(reds, (std::vector<uint32_t>{shown_level(10), shown_level(20), shown_level(30), shown_level(40)}));
}

TEST_F(colour_editor_test, the_reaction_colour_box_has_no_side_buttons_and_its_swatch_is_live) {
    rt_colour_settings[1].blue = 62;
    rt_colour_settings[2].red = 7;
    write_file("color.dat", all_images().at("color.dat"));
    settings_reset();
    std::vector<uint8_t> left_face, right_face, b_frame, frame_corner, swatch;
    std::vector<uint32_t> red, blue;
    std::vector<std::vector<uint8_t>> blue_number;
    auto take = [&] {
        left_face.push_back(sim_pixel(270, 247));   // where a Left face would be
        right_face.push_back(sim_pixel(372, 247));  // and a Right face
        b_frame.push_back(sim_pixel(280 + 44, 237));
        frame_corner.push_back(sim_pixel(280, 225));
        swatch.push_back(sim_pixel(250, 310));
        red.push_back(shown_red(300, 400));
        blue.push_back(sim_rgb(300, 400) & 0xff);
        blue_number.push_back(number_shown(280 + 45));
    };
    type_editor_keys(100, "b^^");  // 62 -> 63, and no further
    sim_inspect(200, take);
    type_editor_keys(300, "\x1b");  // setting 2 starts with R
    sim_inspect(400, take);
    type_editor_keys(500, "\x1b\x1b");
    ASSERT_EQ(run_editor(4), -1);
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_EQ(left_face, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(right_face, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(frame_corner, (std::vector<uint8_t>{7, 7}));
    EXPECT_EQ(swatch, (std::vector<uint8_t>{3, 3}));
    EXPECT_EQ(b_frame, (std::vector<uint8_t>{0, 8}));
    EXPECT_EQ(blue, (std::vector<uint32_t>{shown_level(63), shown_level(0)}));
    EXPECT_EQ(blue_number[0], number_picture(63));
    EXPECT_EQ(blue_number[1], number_picture(0));
    EXPECT_EQ(red, (std::vector<uint32_t>{shown_level(0), shown_level(7)}));
}
