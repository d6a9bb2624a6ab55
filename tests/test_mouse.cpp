// The mouse layer: the rectangle test, the press and release queries, the
// pointer's show/hide nesting and the start-up check.
#include <vector>

#include "sim_fixture.h"
#include "ui/graphics_start.h"
#include "ui/mouse.h"

namespace {
// Each test begins with graphics open and the mouse reset, which leaves the pointer hidden. A test
// that calls start again has to open graphics again itself.
class mouse_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        init_graphics();
        init_mouse();
    }
    // Scripts an event for the next millisecond and lets it happen.
    static void happen(const sim_event& e) {
        // sim_at takes an absolute time. The event is due one millisecond ahead, and the longer
        // wait carries the clock past it before the caller looks at the result.
        sim_at(sim_now_ms() + 1, e);
        delay(2);
    }
};
}  // namespace

TEST_F(mouse_test, in_area_is_strict_on_every_edge) {
    // Corners (100, 100) and (200, 150): every pointer place around them.
    int wrong = 0;
    // The scan reaches three pixels beyond each edge, so x = 100 must count as outside and x = 101
    // as inside. Mismatches are summed so that a wrong edge gives one failure, not thousands.
    for (int y = 97; y <= 153; ++y) {
        for (int x = 97; x <= 203; ++x) {
            happen(sim_move(x, y));
            bool expected = x >= 101 && x <= 199 && y >= 101 && y <= 149;
            wrong += mouse_in_area(100, 100, 200, 150) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(mouse_test, in_area_stores_the_button_status_of_its_reading) {
    happen(sim_move(150, 120));
    happen(sim_button_down(mouse_left_button));
    EXPECT_TRUE(mouse_in_area(100, 100, 200, 150));
    EXPECT_EQ(input_state.mouse_buttons, 1);
    happen(sim_button_down(mouse_right_button));
    happen(sim_move(10, 10));
    EXPECT_FALSE(mouse_in_area(100, 100, 200, 150));
    // Left (1) and right (2) are both held, giving 3. The status is stored even though the pointer
    // is outside and the answer was false.
    EXPECT_EQ(input_state.mouse_buttons, 3);
}

TEST_F(mouse_test, pressed_means_the_left_button_alone_and_released_means_none) {
    struct row {
        uint16_t held;
        bool pressed;
        bool released;
    };
    const std::vector<row> rows = {
        {0, false, true},
        {mouse_left_button, true, false},
        {mouse_right_button, false, false},
        {mouse_middle_button, false, false},
        {mouse_left_button | mouse_right_button, false, false},
        {mouse_left_button | mouse_middle_button, false, false},
    };
    for (const row& r : rows) {
        // The clock stands still in this loop, so all the presses of a row fall due in the same
        // millisecond and the delay below lets them happen together.
        for (uint16_t bit : {mouse_left_button, mouse_right_button, mouse_middle_button}) {
            if (r.held & bit) sim_at(sim_now_ms() + 1, sim_button_down(bit));
        }
        delay(5);
        uint16_t count, x, y;
        EXPECT_EQ(mouse_pressed(1, count, x, y), r.pressed) << "held " << r.held;
        EXPECT_EQ(mouse_released(1, count, x, y), r.released) << "held " << r.held;
        for (uint16_t bit : {mouse_left_button, mouse_right_button, mouse_middle_button}) {
            if (r.held & bit) sim_at(sim_now_ms() + 1, sim_button_up(bit));
        }
        delay(5);
        // The next row relies on no button being held any more.
        EXPECT_TRUE(mouse_released(1, count, x, y));
    }
}

TEST_F(mouse_test, read_mouse_gives_status_and_place) {
    happen(sim_move(321, 123));
    happen(sim_button_down(mouse_right_button));
    uint16_t b = 0, x = 0, y = 0;
    read_mouse(b, x, y);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
}

TEST_F(mouse_test, surplus_shows_are_undone_by_one_hide) {
    EXPECT_FALSE(mouse_pointer_visible());  // hidden after the start-up reset
    mouse_cursor(true);
    EXPECT_TRUE(mouse_pointer_visible());
    mouse_cursor(false);
    mouse_cursor(true);
    mouse_cursor(true);
    mouse_cursor(false);
    // A plain count of shows minus hides would still stand at one here. A show while the pointer
    // is already visible must therefore add nothing.
    EXPECT_FALSE(mouse_pointer_visible());
}

TEST_F(mouse_test, without_a_mouse_the_program_leaves_graphics_and_ends) {
    sim_options o;
    o.mouse = false;
    start(o);
    init_graphics();
    ASSERT_TRUE(graph_is_open());
    EXPECT_EQ(sim_run(init_mouse), 0);
    EXPECT_FALSE(graph_is_open());
    EXPECT_FALSE(sim_display_is_open());
    EXPECT_EQ(sim_console_output(), (std::vector<std::string>{"Need a mouse for this."}));
}

TEST_F(mouse_test, with_a_mouse_start_up_goes_on) {
    // sim_run gives -1 when the function returns normally, against the exit code 0 of the test
    // above.
    EXPECT_EQ(sim_run(init_mouse), -1);
    EXPECT_TRUE(graph_is_open());
    EXPECT_TRUE(sim_console_output().empty());
}
