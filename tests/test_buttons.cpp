// Buttons, their pressed and released looks, the click test, windows and
// the picture saved under a dialog.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sim_fixture.h"
#include "ui/buttons.h"
#include "ui/graphics_start.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {
constexpr int background = 1;

class button_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        open_screen();
    }
    void open_screen() {
        init_graphics();
        init_mouse();
        set_text_style(default_font, 0, 0);
        set_fill_style(solid_fill, background);
        bar(0, 0, get_max_x(), get_max_y());
    }
    static int count_in(int colour, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += get_pixel(x, y) == colour;
        return n;
    }
};

struct spot {
    int dx, dy;  // from the button's top left corner
    int colour;
    const char* what;
};

// A blank button (no caption) of fill 7 at (100, 100), 40 x 20.
constexpr int bx = 100, by = 100, bw = 40, bh = 20, fill = 7;

void expect_spots(const std::vector<spot>& spots) {
    for (const spot& s : spots) {
        EXPECT_EQ(get_pixel(bx + s.dx, by + s.dy), s.colour)
            << s.what << " at (" << s.dx << ", " << s.dy << ")";
    }
}

const std::vector<spot> frame_spots = {
    {-1, 0, background, "left of the button"},
    {0, -1, background, "above the button"},
    {bw + 1, bh, background, "right of the button"},
    {bw, bh + 1, background, "below the button"},
    {0, 0, 8, "corner"},
    {bw, 0, 8, "corner"},
    {0, bh, 8, "corner"},
    {bw, bh, 8, "corner"},
    {1, 0, 0, "outline"},
    {bw - 1, 0, 0, "outline"},
    {0, 1, 0, "outline"},
    {0, bh - 1, 0, "outline"},
    {bw, 1, 0, "outline"},
    {bw, bh - 1, 0, "outline"},
    {1, bh, 0, "outline"},
    {bw - 1, bh, 0, "outline"},
    {bw - 2, 1, fill, "gap at the end of the top line"},
    {2, 2, fill, "face"},
    {bw - 2, bh - 2, fill, "face"},
};
}  // namespace

TEST_F(button_test, raised_look_pixels) {
    draw_button(bx, by, bw, bh, "", fill, 0, 0);
    expect_spots(frame_spots);
    expect_spots({
        {1, 1, 15, "top highlight"},
        {bw - 3, 1, 15, "top highlight ends"},
        {1, bh - 2, 15, "left highlight"},
        {1, bh - 1, 8, "bottom shadow over the left highlight's end"},
        {bw - 1, 1, 8, "right shadow"},
        {bw - 1, bh - 1, 8, "right shadow"},
        {2, bh - 1, 8, "bottom shadow"},
    });
    EXPECT_EQ(count_in(15, bx, by, bx + bw, by + bh), bw + bh - 6);
    EXPECT_EQ(count_in(8, bx, by, bx + bw, by + bh), bw + bh + 1);
    EXPECT_EQ(count_in(0, bx, by, bx + bw, by + bh), 2 * bw + 2 * bh - 4);
}

TEST_F(button_test, sunken_look_pixels) {
    draw_button(bx, by, bw, bh, "", fill, 0, 0);
    draw_button_pressed(bx, by, bw, bh);
    expect_spots(frame_spots);
    expect_spots({
        {1, 1, 8, "top shadow"},
        {bw - 3, 1, 8, "top shadow ends"},
        {1, bh - 2, 8, "left shadow"},
        {1, bh - 1, 15, "bottom highlight over the left shadow's end"},
        {bw - 1, 1, 15, "right highlight"},
        {bw - 1, bh - 1, 15, "right highlight"},
        {2, bh - 1, 15, "bottom highlight"},
    });
    EXPECT_EQ(count_in(15, bx, by, bx + bw, by + bh), bw + bh - 3);
    EXPECT_EQ(count_in(8, bx, by, bx + bw, by + bh), bw + bh - 2);
}

TEST_F(button_test, the_face_moves_as_a_picture_and_comes_back) {
    const int x = 200, y = 200, w = 100, h = 30;
    draw_button(x, y, w, h, "Ok", 8, 15, 0);
    mouse_cursor(true);
    std::vector<uint8_t> raised = sim_frame();
    draw_button_pressed(x, y, w, h);
    int moved_wrong = 0;
    for (int j = 2; j <= h - 3; ++j)
        for (int i = 2; i <= w - 3; ++i)
            moved_wrong += get_pixel(x + i + 1, y + j + 1) != raised[(y + j) * 640 + x + i];
    EXPECT_EQ(moved_wrong, 0);
    EXPECT_TRUE(sim_frame() != raised);
    EXPECT_TRUE(mouse_pointer_visible());
    draw_button_released(x, y, w, h);
    EXPECT_TRUE(sim_frame() == raised);
    EXPECT_TRUE(mouse_pointer_visible());
    // A hidden pointer stays hidden through the looks.
    mouse_cursor(false);
    draw_button_pressed(x, y, w, h);
    draw_button_released(x, y, w, h);
    EXPECT_FALSE(mouse_pointer_visible());
}

TEST_F(button_test, caption_is_cut_at_fifty_characters) {
    std::string caption;
    for (int i = 0; i < 60; ++i) caption += static_cast<char>('A' + i % 26);
    draw_button(10, 100, 620, 20, caption, 8, 15, 0);
    std::vector<uint8_t> got = sim_frame();
    draw_button(10, 100, 620, 20, "", 8, 15, 0);
    set_text_justify(center_text, center_text);
    set_color(15);
    out_text_xy(320, 111, caption.substr(0, 50));
    EXPECT_TRUE(got == sim_frame());
}

TEST_F(button_test, caption_lines_and_split) {
    struct row {
        std::string caption;
        uint8_t split;
        std::string upper, lower;  // split 0: upper is the one line
    };
    const std::vector<row> rows = {
        {"Ok", 0, "Ok", ""},
        {"Colour shades", 7, "Colour", " shades"},
        {"Hello", 6, "Hello", ""},
        {"Hello", 20, "Hello", ""},  // split beyond the caption
        {"Hello", 1, "", "Hello"},
    };
    // Odd sizes: the centre is x + 50, y + 10.
    const int x = 100, y = 100, w = 101, h = 21, cx = 150, cy = 110;
    for (const row& r : rows) {
        draw_button(x, y, w, h, r.caption, 8, 15, r.split);
        std::vector<uint8_t> got = sim_frame();
        draw_button(x, y, w, h, "", 8, 15, 0);
        set_text_justify(center_text, center_text);
        set_color(15);
        if (r.split == 0) {
            out_text_xy(cx, cy + 1, r.upper);
        } else {
            out_text_xy(cx, cy - 4, r.upper);
            out_text_xy(cx, cy + 6, r.lower);
        }
        EXPECT_TRUE(got == sim_frame()) << r.caption << " split " << int(r.split);
    }
}

// ---- the click test ----

namespace {
// The button under test and places around it.
constexpr int cx = 200, cy = 200, cw = 100, ch = 30;
constexpr int in_x = 250, in_y = 215, out_x = 150;

class click_test : public button_test {
protected:
    void SetUp() override {
        button_test::SetUp();
        draw_button(cx, cy, cw, ch, "Ok", 8, 15, 0);
        mouse_cursor(true);
        raised_ = sim_frame();
    }
    // Polls the button as a screen does until until_ms: the virtual time of
    // its first click, or -1.
    static long long poll_until(uint64_t until_ms) {
        while (sim_now_ms() < until_ms) {
            if (button_clicked(cx, cy, cw, ch, 1)) return static_cast<long long>(sim_now_ms());
        }
        return -1;
    }
    void expect_raised() {
        EXPECT_TRUE(sim_frame() == raised_);
        EXPECT_TRUE(mouse_pointer_visible());
    }
    std::vector<uint8_t> raised_;
};
}  // namespace

TEST_F(click_test, no_press_answers_at_once) {
    sim_at(5, sim_move(in_x, in_y));
    EXPECT_EQ(poll_until(50), -1);
    EXPECT_LT(sim_now_ms(), 52u);
    expect_raised();
}

TEST_F(click_test, right_or_both_buttons_are_no_click) {
    const std::vector<std::vector<uint16_t>> presses = {
        {mouse_right_button},
        {mouse_right_button, mouse_left_button},
        {mouse_left_button | mouse_middle_button},
    };
    for (const auto& bits : presses) {
        uint64_t t = sim_now_ms();
        sim_at(t + 1, sim_move(in_x, in_y));
        uint64_t at = t + 10;
        for (uint16_t b : bits) sim_at(at++, sim_button_down(b));
        for (uint16_t b : bits) sim_at(t + 60, sim_button_up(b));
        EXPECT_EQ(poll_until(t + 100), -1);
        expect_raised();
    }
}

TEST_F(click_test, press_that_begins_on_the_outline_or_outside_is_no_click) {
    struct place {
        int x, y;
    };
    const std::vector<place> starts = {{cx, in_y}, {in_x, cy}, {cx + cw, in_y}, {in_x, cy + ch}, {out_x, in_y}};
    for (const place& p : starts) {
        uint64_t t = sim_now_ms();
        sim_at(t + 5, sim_move(p.x, p.y));
        sim_at(t + 10, sim_button_down(mouse_left_button));
        sim_at(t + 30, sim_move(in_x, in_y));  // then dragged over the button
        sim_at(t + 60, sim_button_up(mouse_left_button));
        EXPECT_EQ(poll_until(t + 100), -1) << "press at " << p.x << ", " << p.y;
        expect_raised();
    }
}

TEST_F(click_test, press_and_release_inside_is_a_click) {
    sim_click(10, in_x, in_y);  // press at 20, release at 70
    long long at = poll_until(200);
    EXPECT_GE(at, 70);
    EXPECT_LT(at, 75);
    expect_raised();
    EXPECT_EQ(poll_until(250), -1);  // one click, one answer
}

TEST_F(click_test, out_and_back_before_the_release_is_a_click) {
    sim_at(10, {{0, sim_move(in_x, in_y)},
                {10, sim_button_down(mouse_left_button)},
                {20, sim_move(out_x, in_y)},
                {30, sim_move(in_x + 10, in_y + 5)},
                {50, sim_button_up(mouse_left_button)}});
    long long at = poll_until(200);
    EXPECT_GE(at, 60);
    expect_raised();
}

TEST_F(click_test, release_outside_is_no_click_and_the_button_pops_up) {
    sim_at(10, {{0, sim_move(in_x, in_y)},
                {10, sim_button_down(mouse_left_button)},
                {20, sim_move(out_x, in_y)},
                {40, sim_button_up(mouse_left_button)}});
    EXPECT_EQ(poll_until(200), -1);
    expect_raised();
}

TEST_F(click_test, a_right_press_during_a_click_does_not_end_it) {
    struct row {
        uint64_t right_down, right_up, left_up;
    };
    const std::vector<row> rows = {
        {30, 50, 70},  // right pressed and let go while left is held
        {30, 70, 50},  // left let go first: the click ends with the right
    };
    for (const row& r : rows) {
        uint64_t t = sim_now_ms();
        sim_at(t, {{1, sim_move(in_x, in_y)},
                   {10, sim_button_down(mouse_left_button)},
                   {r.right_down, sim_button_down(mouse_right_button)},
                   {r.right_up, sim_button_up(mouse_right_button)},
                   {r.left_up, sim_button_up(mouse_left_button)}});
        long long at = poll_until(t + 200);
        EXPECT_GE(at, static_cast<long long>(t + 70));
        EXPECT_LT(at, static_cast<long long>(t + 75));
        expect_raised();
    }
}

TEST_F(click_test, when_the_right_button_comes_up_last_its_place_decides) {
    sim_at(10, {{0, sim_move(in_x, in_y)},
                {10, sim_button_down(mouse_left_button)},
                {20, sim_button_down(mouse_right_button)},
                {30, sim_button_up(mouse_left_button)},  // inside
                {40, sim_move(out_x, in_y)},
                {50, sim_button_up(mouse_right_button)}});
    EXPECT_EQ(poll_until(200), -1);
    expect_raised();
}

// A mouse that reports its place every millisecond: the pointer sweeps
// across the right outline (x = 300) while the left button is let go one
// millisecond before or after it crosses. Where the button came up decides.
TEST_F(click_test, fast_motion_the_place_of_the_release_decides) {
    struct row {
        int from_x, to_x;  // one pixel a millisecond
        int release_x;     // where the button comes up
        bool click;
    };
    const std::vector<row> rows = {
        {280, 320, 299, true},   // up inside, then out
        {280, 320, 300, false},  // up on the outline
        {280, 320, 301, false},  // up just outside, motion goes on outwards
        {320, 280, 299, true},   // dragged out and back: up just inside
        {320, 280, 301, false},  // up just before coming back in
    };
    for (const row& r : rows) {
        const uint64_t t = sim_now_ms() + 10;
        const int step = r.to_x > r.from_x ? 1 : -1;
        // Pressed inside, moved every millisecond from the press on.
        sim_at(t, sim_move(290, in_y));
        sim_at(t + 5, sim_button_down(mouse_left_button));
        uint64_t at = t + 6;
        for (int x = 290; x != r.from_x; x += r.from_x > 290 ? 1 : -1) sim_at(at++, sim_move(x, in_y));
        for (int x = r.from_x; x != r.to_x + step; x += step) {
            sim_at(at, sim_move(x, in_y));
            if (x == r.release_x) sim_at(at, sim_button_up(mouse_left_button));
            ++at;
        }
        const long long clicked = poll_until(at + 10);
        EXPECT_EQ(clicked >= 0, r.click) << r.from_x << " to " << r.to_x << ", up at " << r.release_x;
        if (r.click) {
            // Answered as the button came up, not when the motion stopped.
            const uint64_t up_at = at - 1 - static_cast<uint64_t>(std::abs(r.to_x - r.release_x));
            EXPECT_LT(clicked, static_cast<long long>(up_at + 2));
        }
        expect_raised();
        sim_at(at + 11, sim_move(in_x, in_y));
        poll_until(at + 20);
    }
}

// Presses and releases that come between two polls are all seen, in order:
// a click made of a press and a release at the same moment, two such clicks
// at once, and a click that the pointer has left by the time the program
// looks (a busy program): where the button went down and came up decides.
TEST_F(click_test, presses_and_releases_between_two_polls_are_not_lost) {
    struct row {
        int clicks;  // press-release pairs at one moment
        bool then_out;  // and the pointer moved out at that moment
    };
    for (const row& r : std::vector<row>{{1, false}, {2, false}, {1, true}}) {
        const uint64_t t = sim_now_ms() + 10;
        sim_at(t, sim_move(in_x, in_y));
        for (int i = 0; i < r.clicks; ++i) {
            sim_at(t + 5, sim_button_down(mouse_left_button));
            sim_at(t + 5, sim_button_up(mouse_left_button));
        }
        if (r.then_out) sim_at(t + 5, sim_move(out_x, in_y));
        int clicks = 0;
        while (poll_until(t + 50) >= 0) ++clicks;
        EXPECT_EQ(clicks, r.clicks);
        expect_raised();
    }
}

TEST_F(click_test, the_shared_words_hold_the_reading) {
    sim_click(10, in_x, in_y);
    ASSERT_GE(poll_until(200), 0);
    EXPECT_EQ(input_state.mouse_x, in_x);
    EXPECT_EQ(input_state.mouse_y, in_y);
}

// A screen tests its buttons one after the other, over and over. A click
// whose press and release come at once (or 1 to 20 ms apart) is taken by the
// button it was made on, whichever place that button has in the pass, at
// normal and at real-time priority alike.
TEST_F(button_test, a_quick_click_is_taken_by_any_button_of_a_pass_at_both_priorities) {
    constexpr int pass_x = 200, pass_w = 100, pass_h = 20, buttons = 4;
    auto pass_y = [](int i) { return 60 + 50 * i; };
    struct row {
        bool realtime;
        int button;  // its place in the pass
        uint64_t release_after_ms;
    };
    std::vector<row> rows;
    for (bool realtime : {false, true})
        for (int button : {1, 2, buttons - 1})
            for (uint64_t after : {0, 1, 2, 5, 20}) rows.push_back({realtime, button, after});
    for (const row& r : rows) {
        sim_options o;
        o.realtime_allowed = r.realtime;
        start(o);
        raise_priority();
        open_screen();
        for (int i = 0; i < buttons; ++i) draw_button(pass_x, pass_y(i), pass_w, pass_h, "", 8, 15, 0);
        mouse_cursor(true);
        sim_at(10, sim_move(pass_x + 50, pass_y(r.button) + 10));
        sim_at(30, sim_button_down(mouse_left_button));
        sim_at(30 + r.release_after_ms, sim_button_up(mouse_left_button));
        std::vector<int> taken;
        while (sim_now_ms() < 150) {
            for (int i = 0; i < buttons; ++i)
                if (button_clicked(pass_x, pass_y(i), pass_w, pass_h, 1)) taken.push_back(i);
        }
        EXPECT_EQ(taken, std::vector<int>{r.button})
            << (r.realtime ? "real-time" : "normal") << " priority, button " << r.button
            << ", release " << r.release_after_ms << " ms after the press";
    }
}

// ---- windows and dialogs ----

TEST_F(button_test, window_body_frame_and_title_bar) {
    const int x = 190, y = 160, w = 260, h = 150;
    draw_window(x, y, w, h, 15, 0, "Info");
    EXPECT_EQ(get_pixel(x - 1, y + 20), background);
    EXPECT_EQ(get_pixel(x, y + h), 0);
    EXPECT_EQ(get_pixel(x + w, y + 40), 0);
    EXPECT_EQ(get_pixel(x + 20, y + h), 0);
    EXPECT_EQ(get_pixel(x + 1, y + 15), 0);      // the bar is 16 pixels high
    EXPECT_EQ(get_pixel(x + 1, y + 16), 15);     // then the body
    EXPECT_EQ(get_pixel(x + w - 1, y + h - 1), 15);
    EXPECT_GT(count_in(15, x + 1, y + 1, x + w - 1, y + 15), 0);  // the title
    EXPECT_EQ(count_in(15, x + 1, y + 1, x + 100, y + 15), 0);    // centred
    EXPECT_EQ(count_in(0, x + 1, y + 16, x + w - 1, y + h - 1), 0);
    EXPECT_EQ(get_color(), 15);
}

TEST_F(button_test, a_dialog_leaves_the_screen_as_it_was) {
    draw_button(220, 200, 200, 40, "Information", 8, 15, 0);
    mouse_cursor(true);
    std::vector<uint8_t> before = sim_frame();

    mouse_cursor(false);
    saved_image image;
    save_under(190, 160, 260, 150, image);
    EXPECT_EQ(image.size(), image_size(190, 160, 450, 310));
    draw_window(190, 160, 260, 150, 15, 0, "Question");
    draw_button(220, 270, 80, 20, "Yes", 8, 15, 0);
    mouse_cursor(true);
    EXPECT_TRUE(sim_frame() != before);

    restore_under(190, 160, image);
    EXPECT_TRUE(sim_frame() == before);
    EXPECT_TRUE(mouse_pointer_visible());
    EXPECT_TRUE(image.empty());
}

TEST_F(button_test, too_little_memory_ends_the_program_with_its_message) {
    struct row {
        const char* what;
        unsigned size;
        std::function<void()> action;
        const char* message;
    };
    const std::vector<row> rows = {
        {"pressed look", image_size(200, 200, 300, 230), [] { draw_button_pressed(200, 200, 100, 30); },
         "Vähe mälu !"},
        {"released look", image_size(200, 200, 300, 230), [] { draw_button_released(200, 200, 100, 30); },
         "Vähe mälu !"},
        {"save_under", image_size(190, 160, 450, 310),
         [] {
             saved_image image;
             save_under(190, 160, 260, 150, image);
         },
         "Mälu on vähe!"},
    };
    for (const row& r : rows) {
        sim_options o;
        o.max_avail = r.size;  // just enough
        start(o);
        open_screen();
        EXPECT_EQ(sim_run(r.action), -1) << r.what;
        EXPECT_TRUE(graph_is_open()) << r.what;

        o.max_avail = r.size - 1;
        start(o);
        open_screen();
        EXPECT_EQ(sim_run(r.action), 0) << r.what;
        EXPECT_FALSE(graph_is_open()) << r.what;
        EXPECT_EQ(sim_console_output(), (std::vector<std::string>{r.message})) << r.what;
    }
}
