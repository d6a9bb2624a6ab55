// The mouse driver's state: presence, pointer nesting counter, position,
// the button status the program sees, and press and release information.
//
// Each button's presses and releases queue in the order they came. A poll
// shows at most one change of each button, and a change once shown holds
// the next one back until the program has had a chance to see it: until
// the release information is asked for, the program makes a timed wait, or
// it has polled hold_polls times more. So a press and its release that
// arrive between two polls are both seen, one after the other, by every
// button of a screen's pass, and a release is seen at the next poll once
// the press before it has been looked at. The hold is counted in polls, not
// in time: a program that waits for input between its polls (at real-time
// priority it does so at once) or is held up by a busy machine still tests
// every button of its pass before the release shows.
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/input_news.h"
#include "platform/picture.h"

namespace {
constexpr int hold_polls = 64;  // a screen's pass over its buttons takes far fewer
constexpr int queue_limit = 16;

struct button_change {
    bool down;
    uint16_t x, y;  // the pointer at the change
};

struct button_record {
    bool shown_down = false;   // as the program sees the button
    int hold_left = 0;         // polls the change shown last still holds the next one back
    button_change queue[queue_limit] = {};
    int queued = 0;
    uint16_t presses = 0, press_x = 0, press_y = 0;      // since the last press information
    uint16_t releases = 0, release_x = 0, release_y = 0;  // since the last release information
};

struct mouse_record {
    bool present = false;
    int visibility = -1;  // 0 = shown; hide lowers it, show raises it up to 0
    int pos_x = 320, pos_y = 240;
    button_record buttons[3] = {};
};
mouse_record mouse;

constexpr uint16_t button_bits[3] = {mouse_left_button, mouse_right_button, mouse_middle_button};

int button_index(uint16_t bit) { return bit == mouse_left_button ? 0 : bit == mouse_right_button ? 1 : 2; }

void show_change(button_record& b, const button_change& c) {
    b.shown_down = c.down;
    if (c.down) {
        ++b.presses;
        b.press_x = c.x;
        b.press_y = c.y;
    } else {
        ++b.releases;
        b.release_x = c.x;
        b.release_y = c.y;
    }
}

void show_oldest(button_record& b) {
    show_change(b, b.queue[0]);
    std::copy(b.queue + 1, b.queue + b.queued, b.queue);
    --b.queued;
}

uint16_t shown_status() {
    uint16_t status = 0;
    for (int i = 0; i < 3; ++i)
        if (mouse.buttons[i].shown_down) status |= button_bits[i];
    return status;
}
}  // namespace

bool mouse_restart(uint16_t& button_count) {
    if (!mouse.present) {
        button_count = 0;
        return false;
    }
    button_count = 2;
    mouse.visibility = -1;
    for (auto& b : mouse.buttons) b.presses = b.releases = 0;
    return true;
}

void mouse_driver_show() {
    if (mouse.visibility < 0) ++mouse.visibility;
}

void mouse_driver_hide() { --mouse.visibility; }

bool mouse_pointer_visible() { return mouse.present && mouse.visibility == 0; }

void mouse_status(uint16_t& status, uint16_t& x, uint16_t& y) {
    status = shown_status();
    x = static_cast<uint16_t>(mouse.pos_x);
    y = static_cast<uint16_t>(mouse.pos_y);
}

void mouse_take_information(uint16_t button, bool of_releases, uint16_t& status, uint16_t& count,
                            uint16_t& x, uint16_t& y) {
    status = shown_status();
    if (button > 2) {
        count = x = y = 0;
        return;
    }
    button_record& b = mouse.buttons[button];
    uint16_t& counted = of_releases ? b.releases : b.presses;
    count = counted;
    x = of_releases ? b.release_x : b.press_x;
    y = of_releases ? b.release_y : b.press_y;
    counted = 0;
}

void mouse_set_present(bool p) { mouse.present = p; }

void mouse_moved(int x, int y) {
    note_input();
    mouse.pos_x = std::clamp(x, 0, screen_width - 1);
    mouse.pos_y = std::clamp(y, 0, screen_height - 1);
}

void mouse_button(uint16_t button_bit, bool down) {
    note_input();
    button_record& b = mouse.buttons[button_index(button_bit)];
    if (b.queued == queue_limit) show_oldest(b);  // far more changes than anyone makes by hand
    b.queue[b.queued++] = {down, static_cast<uint16_t>(mouse.pos_x), static_cast<uint16_t>(mouse.pos_y)};
}

void mouse_show_changes() {
    for (button_record& b : mouse.buttons) {
        if (b.hold_left > 0) --b.hold_left;
        if (b.hold_left > 0 || b.queued == 0) continue;
        show_oldest(b);
        b.hold_left = hold_polls;
    }
}

void mouse_end_holds() {
    for (button_record& b : mouse.buttons) b.hold_left = 0;
}

int mouse_pointer_x() { return mouse.pos_x; }
int mouse_pointer_y() { return mouse.pos_y; }

void mouse_reset_state() { mouse = {}; }
