// The keyboard buffer, the SHIFT flags and the mouse driver of the machine.
#include <vector>

#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {
// Events are scripted at simulated times, delay() or a waiting read moves the clock past them, and
// the program's input calls are then checked. Nothing arrives unless time advances, so a read
// straight after sim_at sees the old state. Keys queue in a buffer, while SHIFT and the mouse
// buttons are states in which a short tap must still be noticed. Press and release information is
// counted from one call to the next, so the order of the driver calls matters.
class input_test : public sim_test {};

std::vector<int> read_all() {
    // Takes what is already in the buffer and does not wait, so the caller must let the scripted
    // time pass first.
    std::vector<int> out;
    while (key_pressed()) out.push_back(read_key());
    return out;
}
}  // namespace

TEST_F(input_test, keys_arrive_as_bios_bytes) {
    sim_at(1, sim_key('a'));
    sim_at(2, sim_key(129));  // ü
    sim_at(3, sim_key(13));
    sim_at(4, sim_extended(scan_up));
    sim_at(5, sim_extended(scan_delete));
    sim_at(6, sim_key(27));
    delay(10);
    // An extended key takes two reads, a 0 and then its scan code: 72 for up and 83 for delete.
    EXPECT_EQ(read_all(), (std::vector<int>{'a', 129, 13, 0, 72, 0, 83, 27}));
}

TEST_F(input_test, type_ahead_survives_a_busy_stretch_and_keeps_order) {
    std::string typed = "0123456789abcdefghij";  // 20 keys while the program is busy
    // At a spacing of 5, all 20 keys have come well before the delay of 500 ends, with no read in
    // between.
    sim_type(0, typed, 5);
    delay(500);
    std::string got;
    while (key_pressed()) got += static_cast<char>(read_key());
    EXPECT_EQ(got, typed);
}

TEST_F(input_test, a_full_buffer_loses_the_newest_keys) {
    // The keys come at the same moment, so no read can make room between them.
    for (int i = 0; i < key_buffer_size + 5; ++i) sim_at(1, sim_key('x'));
    delay(5);
    EXPECT_EQ(read_all().size(), size_t(key_buffer_size));
}

TEST_F(input_test, read_key_waits_for_a_key) {
    sim_at(250, sim_key('k'));
    EXPECT_EQ(read_key(), 'k');
    // The read itself moves the clock to the key's time, with no delay() before it.
    EXPECT_GE(sim_now_ms(), 250u);
    EXPECT_LT(sim_now_ms(), 252u);
}

TEST_F(input_test, shift_keys_set_flags_and_put_nothing_into_the_buffer) {
    sim_at(10, sim_shift_down(right_shift_flag));
    sim_at(20, sim_shift_down(left_shift_flag));
    sim_at(30, sim_shift_up(right_shift_flag));
    sim_at(40, sim_shift_up(left_shift_flag));
    std::vector<int> seen;
    for (int t = 5; t <= 45; t += 10) {
        // The delay is the time left until t, so the samples fall at 5, 15, 25, 35 and 45, midway
        // between the changes. Right SHIFT is 1 and left is 2, so both together read 3.
        delay(t - static_cast<int>(sim_now_ms()));
        seen.push_back(shift_flags());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 3, 2, 0}));
    EXPECT_FALSE(key_pressed());
}

TEST_F(input_test, a_tap_between_two_reads_is_seen) {
    sim_at(3, sim_shift_down(left_shift_flag));
    sim_at(3, sim_shift_up(left_shift_flag));
    delay(5);
    EXPECT_EQ(shift_flags(), left_shift_flag);
    EXPECT_EQ(shift_flags(), left_shift_flag);  // until the program waits again
    delay(1);
    EXPECT_EQ(shift_flags(), 0);
}

TEST_F(input_test, an_unscripted_wait_fails_instead_of_hanging) {
    // With no event to come, a wait would have no end, so the simulator throws.
    EXPECT_THROW(read_key(), sim_stall);
}

TEST_F(input_test, mouse_driver_reset_reports_presence) {
    uint16_t n = 0;
    EXPECT_TRUE(mouse_driver_reset(n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(mouse_pointer_visible());  // hidden after the reset
    sim_options o;
    o.mouse = false;
    start(o);
    EXPECT_FALSE(mouse_driver_reset(n));
}

TEST_F(input_test, mouse_pointer_nesting) {
    uint16_t n;
    mouse_driver_reset(n);
    mouse_driver_show();
    EXPECT_TRUE(mouse_pointer_visible());
    // Three shows and then one hide leave the pointer hidden, so surplus shows are not saved up.
    // Hides are.
    mouse_driver_show();  // surplus shows are harmless
    mouse_driver_show();
    mouse_driver_hide();
    EXPECT_FALSE(mouse_pointer_visible());
    mouse_driver_hide();
    mouse_driver_show();
    EXPECT_FALSE(mouse_pointer_visible());  // two hides need two shows
    mouse_driver_show();
    EXPECT_TRUE(mouse_pointer_visible());
}

TEST_F(input_test, mouse_status_and_press_information) {
    uint16_t n, b, x, y, status, count;
    mouse_driver_reset(n);
    sim_at(10, sim_move(100, 120));
    sim_at(20, sim_button_down(mouse_left_button));
    sim_at(30, sim_button_down(mouse_right_button));
    sim_at(40, sim_move(700, -5));  // the position stays on the screen
    delay(35);
    mouse_driver_status(b, x, y);
    // The left button is 1 and the right is 2. The move at 40 has not come yet.
    EXPECT_EQ(b, 3);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
    delay(10);
    mouse_driver_status(b, x, y);
    // The move to (700,-5) is held to the nearest point of the screen, (639,0).
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);
    // Button 0 is the left one. The status tells of both buttons now, but the count and the place
    // belong to the left button's press, which came at (100,120).
    mouse_driver_press_info(0, status, count, x, y);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x, 100);
    mouse_driver_press_info(0, status, count, x, y);
    EXPECT_EQ(count, 0);  // counted since the last call
}

TEST_F(input_test, mouse_release_information_and_changes_in_order) {
    uint16_t n, b, x, y, status, count;
    mouse_driver_reset(n);
    // Up and down again between two reads: the release is seen first, with
    // its place, and the new press after it has been asked for.
    sim_at(10, sim_move(100, 120));
    sim_at(20, sim_button_down(mouse_left_button));
    sim_at(30, {{0, sim_move(140, 150)}, {0, sim_button_up(mouse_left_button)},
                {0, sim_move(200, 210)}, {0, sim_button_down(mouse_left_button)}});
    delay(25);
    mouse_driver_status(b, x, y);
    EXPECT_EQ(b, 1);
    mouse_driver_release_info(0, status, count, x, y);
    // The button has gone down and not up, so there is no release to report yet.
    EXPECT_EQ(count, 0);
    delay(10);
    mouse_driver_status(b, x, y);
    // The second press is held back: the status shows the button up until the release has been
    // asked for, though the position is already the newest.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(x, 200);  // the pointer is where it is now
    mouse_driver_release_info(0, status, count, x, y);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x, 140);  // the release where it happened
    EXPECT_EQ(y, 150);
    mouse_driver_status(b, x, y);
    EXPECT_EQ(b, 1);
    mouse_driver_press_info(0, status, count, x, y);
    // Presses had not been asked for before, so this counts the ones at 20 and 30 and gives the
    // place of the later one.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(x, 200);
    mouse_driver_release_info(0, status, count, x, y);
    EXPECT_EQ(count, 0);  // counted since the last call
    // The right button's changes do not wait for the left's.
    sim_at(sim_now_ms() + 1, sim_button_down(mouse_right_button));
    // The left button is still down here, so the status becomes 3 when the right one joins it.
    delay(2);
    mouse_driver_status(b, x, y);
    EXPECT_EQ(b, 3);
}

TEST_F(input_test, a_mouse_tap_is_seen_until_the_program_waits) {
    uint16_t n, b, x, y;
    mouse_driver_reset(n);
    sim_at(3, sim_button_down(mouse_left_button));
    sim_at(3, sim_button_up(mouse_left_button));
    delay(5);
    mouse_driver_status(b, x, y);
    EXPECT_EQ(b, 1);
    mouse_driver_status(b, x, y);
    EXPECT_EQ(b, 1);  // every read of the pass sees the press
    // Waiting ends the pass, and the release that came at the same time as the press then shows.
    delay(1);
    mouse_driver_status(b, x, y);
    EXPECT_EQ(b, 0);
}

TEST_F(input_test, mouse_pointer_is_drawn_over_the_frame_not_into_it) {
    uint16_t n;
    init_graphics();
    mouse_driver_reset(n);
    sim_at(1, sim_move(50, 60));
    delay(2);
    mouse_driver_show();
    // The drawing calls must not find the pointer, or a picture saved under it would contain it.
    // sim_rgb adds it when its last argument is true.
    EXPECT_EQ(get_pixel(50, 60), 0);
    EXPECT_EQ(sim_rgb(51, 62, true), 0xFFFFFFu);
    EXPECT_EQ(sim_rgb(51, 62, false), 0x000000u);
    mouse_driver_hide();
    EXPECT_EQ(sim_rgb(51, 62, true), 0x000000u);
}
