// Where the picture lies on screens of other sizes, and which program pixel
// a point of the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/scaling.h"

namespace {
struct placement_case {
    int screen_w, screen_h;
    bool fit;
    int x, y, width, height, factor;
};

const placement_case placements[] = {
    {640, 480, false, 0, 0, 640, 480, 1},
    {1920, 1080, false, 320, 60, 1280, 960, 2},
    {1280, 1024, false, 0, 32, 1280, 960, 2},
    {2560, 1440, false, 320, 0, 1920, 1440, 3},
    {1366, 768, false, 363, 144, 640, 480, 1},
    {3840, 2160, false, 640, 120, 2560, 1920, 4},
    {1920, 1080, true, 240, 0, 1440, 1080, 0},
    {1280, 960, true, 0, 0, 1280, 960, 2},
    {1366, 768, true, 171, 0, 1024, 768, 0},
    {1024, 1280, true, 0, 256, 1024, 768, 0},
    {320, 240, false, 0, 0, 320, 240, 0},  // too small: shrunk
    {0, 0, false, 0, 0, 640, 480, 1},      // nothing known
};
}  // namespace

TEST(scaling, the_picture_is_placed_by_whole_factors_or_filled) {
    for (const auto& c : placements) {
        const picture_place p = place_picture(c.screen_w, c.screen_h, c.fit);
        SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h) + (c.fit ? " fit" : ""));
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.factor, c.factor);
    }
}

// With a whole factor k every program pixel is a k x k block: each screen
// point maps to the pixel whose block holds it, and points on the border
// to the nearest pixel on the edge.
TEST(scaling, whole_factors_map_every_screen_point_to_its_block) {
    for (const auto& c : placements) {
        if (c.factor == 0 || c.screen_w == 0) continue;
        const picture_place p = place_picture(c.screen_w, c.screen_h, c.fit);
        SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h));
        int mismatches = 0;
        for (int sy = 0; sy < c.screen_h; sy += 1 + (c.screen_h > 1500)) {
            for (int sx = 0; sx < c.screen_w; ++sx) {
                int x = -1, y = -1;
                screen_to_picture(p, sx, sy, x, y);
                const int want_x = std::clamp((sx - p.x) < 0 ? 0 : (sx - p.x) / p.factor, 0, 639);
                const int want_y = std::clamp((sy - p.y) < 0 ? 0 : (sy - p.y) / p.factor, 0, 479);
                if (x != want_x || y != want_y) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Filling by a factor that is not whole: the mapping runs from the first
// pixel to the last without skipping one, and the border keeps to the edge.
TEST(scaling, fit_reaches_every_pixel_in_order) {
    const picture_place p = place_picture(1920, 1080, true);
    int last = -1;
    for (int sx = 0; sx < 1920; ++sx) {
        int x = 0, y = 0;
        screen_to_picture(p, sx, 540, x, y);
        ASSERT_TRUE(x == last || x == last + 1 || (last == -1 && x == 0)) << "at " << sx;
        last = x;
    }
    EXPECT_EQ(last, 639);
    int x = 0, y = 0;
    screen_to_picture(p, 0, 0, x, y);
    EXPECT_EQ(x, 0);
    screen_to_picture(p, 1919, 1079, x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    screen_to_picture(p, 240 + 1439, 1079, x, y);  // the picture's last column
    EXPECT_EQ(x, 639);
}
