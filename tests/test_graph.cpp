// Drawing, clipping, pictures and the palette of the graphics library.
#include <array>
#include <vector>

#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {
// Draws on a freshly opened simulated screen and counts or reads pixels afterwards. Most checks
// compare the number of pixels of a colour with one worked out from the coordinates, so both
// missing and stray pixels show. Pixels hold colour numbers, read with get_pixel, while sim_rgb
// gives what the palette makes of them, and the palette tests use both. The base set-up must run
// before init_graphics, which the fixture sees to.
class graph_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        init_graphics();
    }
    // Pixels of colour c in the inclusive rectangle, and in the whole screen.
    static int count_in(int c, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += get_pixel(x, y) == c;
        return n;
    }
    // Comparing this with count_in for a small rectangle shows whether anything was drawn outside
    // it.
    static int count_all(int c) { return count_in(c, 0, 0, get_max_x(), get_max_y()); }
};
}  // namespace

TEST_F(graph_test, opens_with_the_standard_screen) {
    EXPECT_EQ(get_max_x(), 639);
    EXPECT_EQ(get_max_y(), 479);
    EXPECT_EQ(count_all(0), 640 * 480);
    EXPECT_EQ(sim_rgb(0, 0), 0x000000u);
}

TEST_F(graph_test, bar_fills_its_inclusive_corners_without_outline) {
    set_color(4);
    set_fill_style(solid_fill, 7);
    bar(10, 20, 30, 25);
    // Both corners belong to the bar: 10 to 30 is 21 columns and 20 to 25 is 6 rows.
    EXPECT_EQ(count_all(7), 21 * 6);
    EXPECT_EQ(count_in(7, 10, 20, 30, 25), 21 * 6);
    EXPECT_EQ(count_all(4), 0);
}

TEST_F(graph_test, rectangle_is_an_outline_through_both_corners) {
    set_color(14);
    rectangle(100, 100, 110, 105);
    // Two rows of 11 pixels, and two sides of 4 once the corners, already in the rows, are left
    // out.
    EXPECT_EQ(count_all(14), 2 * 11 + 2 * 4);
    EXPECT_EQ(get_pixel(100, 100), 14);
    EXPECT_EQ(get_pixel(110, 105), 14);
    EXPECT_EQ(get_pixel(105, 102), 0);
}

TEST_F(graph_test, lines_cover_both_endpoints) {
    struct case_t { int x1, y1, x2, y2, pixels; };
    // A line has one pixel for each step along its longer axis, plus one: from (20,10) to (10,15)
    // is 10 steps, so 11 pixels.
    for (auto c : std::array<case_t, 4>{{{5, 5, 15, 5, 11}, {5, 5, 5, 0, 6}, {0, 0, 9, 9, 10}, {20, 10, 10, 15, 11}}}) {
        clear_device();
        set_color(2);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(get_pixel(c.x1, c.y1), 2);
        EXPECT_EQ(get_pixel(c.x2, c.y2), 2);
        EXPECT_EQ(count_all(2), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(graph_test, thick_lines_are_three_pixels_wide) {
    set_color(0);
    set_fill_style(solid_fill, 8);
    // The lines are drawn in colour 0, so they need a background of another colour to be counted
    // against.
    bar(0, 0, 100, 100);
    set_line_style(solid_line, 0, thick_width);
    rectangle(20, 20, 40, 40);
    // Each side covers the line and one pixel on either side of it.
    EXPECT_EQ(count_in(0, 19, 19, 41, 41) - count_in(0, 22, 22, 38, 38), 23 * 23 - 17 * 17);
    // The band runs from 19 to 41 outside (23 pixels) and leaves 22 to 38 inside (17). These two
    // points lie just beyond it on either side.
    EXPECT_EQ(get_pixel(30, 18), 8);
    EXPECT_EQ(get_pixel(30, 22), 8);
    set_line_style(solid_line, 0, 0);  // thickness 0 draws normal lines
    clear_device();
    set_color(15);
    line(0, 50, 10, 50);
    EXPECT_EQ(count_all(15), 11);
}

TEST_F(graph_test, everything_clips_at_all_four_edges) {
    set_color(9);
    set_fill_style(solid_fill, 9);
    bar(-50, -50, 10, 10);
    bar(630, 470, 5000, 5000);
    // What is left on the screen is 0 to 10 both ways (11 by 11), and 630 to 639 by 470 to 479 (10
    // by 10).
    EXPECT_EQ(count_all(9), 11 * 11 + 10 * 10);
    clear_device();
    rectangle(-10, -10, 650, 490);  // entirely outside
    EXPECT_EQ(count_all(9), 0);
    // The ends lie far outside, yet the visible part must still fill the whole row of 640.
    line(-100000, 240, 100000, 240);
    EXPECT_EQ(count_in(9, 0, 240, 639, 240), 640);
    circle(0, 0, 10);
    circle(639, 479, 5);
    put_pixel(640, 0, 9);
    put_pixel(-1, 5, 9);
    // Reading outside the screen gives 0.
    EXPECT_EQ(get_pixel(-1, 5), 0);
    // Nothing was written outside the framebuffer: the screen still holds
    // the one line and the visible quarters of the circles.
    EXPECT_GT(count_all(9), 640);
}

TEST_F(graph_test, circle_has_its_radius_on_the_axes) {
    set_color(12);
    circle(290, 200, 5);
    for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{295, 200}, {285, 200}, {290, 195}, {290, 205}}}) {
        EXPECT_EQ(get_pixel(x, y), 12) << x << "," << y;
    }
    EXPECT_EQ(get_pixel(290, 200), 0);
    EXPECT_EQ(count_in(12, 284, 194, 296, 206), count_all(12));
}

TEST_F(graph_test, get_and_put_image_round_trip) {
    for (int y = 0; y < 480; ++y) {
        // Neighbouring pixels differ in this pattern, so a picture put back one pixel off would
        // not match.
        for (int x = 0; x < 640; ++x) put_pixel(x, y, (x * 7 + y * 3) % 16);
    }
    std::vector<uint8_t> before = sim_frame();
    unsigned size = image_size(190, 160, 450, 310);
    // A 4-byte header, then one byte a pixel: 450 - 190 + 1 = 261 columns and 310 - 160 + 1 = 151
    // rows.
    EXPECT_EQ(size, 4u + 261u * 151u);
    std::vector<uint8_t> image(size);
    get_image(190, 160, 450, 310, image.data());
    set_fill_style(solid_fill, 15);
    bar(190, 160, 450, 310);
    put_image(190, 160, image.data(), copy_put);
    EXPECT_EQ(sim_frame(), before);

    // A picture put partly off the screen is clipped.
    put_image(600, 450, image.data(), copy_put);
    // With the picture at (600,450), the screen's last pixel is its column 39 and row 29, so 29
    // full rows of 261 and 39 bytes come before it, after the header.
    EXPECT_EQ(get_pixel(639, 479), image[4 + 29 * 261 + 39]);
}

TEST_F(graph_test, clear_device_fills_with_colour_0_and_counts_as_a_fill) {
    set_fill_style(solid_fill, 5);
    bar(0, 0, 639, 479);
    clear_device();
    EXPECT_EQ(count_all(0), 640 * 480);
    // The list holds the bar and the clearing and nothing from the opening of the screen.
    ASSERT_EQ(sim_fills().size(), 2u);
    EXPECT_EQ(sim_fills()[0].colour, 5);
    EXPECT_EQ(sim_fills()[1].colour, 0);
}

TEST_F(graph_test, default_palette_is_the_sixteen_standard_colours) {
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int c = 0; c < 16; ++c) {
        put_pixel(c, 0, c);
        EXPECT_EQ(sim_rgb(c, 0), expected[c]) << "colour " << c;
    }
}

TEST_F(graph_test, palette_changes_recolour_what_is_on_the_screen) {
    set_fill_style(solid_fill, 3);
    bar(0, 0, 9, 9);
    set_fill_style(solid_fill, 11);
    bar(10, 0, 19, 9);
    // Levels go from 0 to 63, so 63 shows as 0xFF. The pixel keeps its number 3 and changes its
    // look without being redrawn.
    set_rgb_palette(3, 63, 0, 0);
    EXPECT_EQ(sim_rgb(5, 5), 0xFF0000u);  // entry 3 points at register 3
    EXPECT_EQ(get_pixel(5, 5), 3);

    // Entry 11 shows register 59 until it is pointed at register 11.
    set_rgb_palette(11, 0, 63, 0);
    EXPECT_EQ(sim_rgb(15, 5), 0x55FFFFu);
    set_palette(11, 11);
    EXPECT_EQ(sim_rgb(15, 5), 0x00FF00u);
}

TEST(colour_levels, every_6bit_level_maps_to_8bit_ends_included) {
    for (int level = 0; level < 64; ++level) {
        int v = level_to_8bit(level);
        // The top six bits of the result must give the level back, so level 10 has to land in 40
        // to 43.
        EXPECT_EQ(v >> 2, level);
        if (level > 0) {
            EXPECT_GT(v, level_to_8bit(level - 1));
        }
    }
    EXPECT_EQ(level_to_8bit(0), 0);
    EXPECT_EQ(level_to_8bit(63), 255);
}
