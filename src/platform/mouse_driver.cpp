// The mouse driver's state: presence, pointer nesting counter, position,
// buttons and press information.
#include "mouse_driver.h"

#include <algorithm>

#include "graph.h"
#include "poll.h"

namespace {
bool present = false;
int visibility = -1;  // 0 = shown; hide lowers it, show raises it up to 0
int pos_x = 320, pos_y = 240;
uint16_t buttons_down = 0;
uint16_t buttons_latched = 0;  // pressed since the program last waited
uint16_t press_count[3] = {0, 0, 0};
uint16_t press_x[3] = {0, 0, 0}, press_y[3] = {0, 0, 0};
}  // namespace

bool mouse_driver_reset(uint16_t& button_count) {
    poll_input();
    if (!present) {
        button_count = 0;
        return false;
    }
    button_count = 2;
    visibility = -1;
    for (auto& c : press_count) c = 0;
    return true;
}

void mouse_driver_show() {
    if (visibility < 0) ++visibility;
}

void mouse_driver_hide() { --visibility; }

bool mouse_pointer_visible() { return present && visibility == 0; }

static uint16_t status_now() { return static_cast<uint16_t>(buttons_down | buttons_latched); }

void mouse_driver_status(uint16_t& buttons, uint16_t& x, uint16_t& y) {
    poll_input();
    buttons = status_now();
    x = static_cast<uint16_t>(pos_x);
    y = static_cast<uint16_t>(pos_y);
}

void mouse_driver_press_info(uint16_t button, uint16_t& status, uint16_t& count,
                             uint16_t& x, uint16_t& y) {
    poll_input();
    status = status_now();
    if (button > 2) {
        count = x = y = 0;
        return;
    }
    count = press_count[button];
    x = press_x[button];
    y = press_y[button];
    press_count[button] = 0;
}

void mouse_set_present(bool p) { present = p; }

void mouse_moved(int x, int y) {
    note_input();
    pos_x = std::clamp(x, 0, screen_width - 1);
    pos_y = std::clamp(y, 0, screen_height - 1);
}

void mouse_button(uint16_t button_bit, bool down) {
    note_input();
    if (down) {
        buttons_down |= button_bit;
        buttons_latched |= button_bit;
        int n = button_bit == mouse_left_button ? 0 : button_bit == mouse_right_button ? 1 : 2;
        ++press_count[n];
        press_x[n] = static_cast<uint16_t>(pos_x);
        press_y[n] = static_cast<uint16_t>(pos_y);
    } else {
        buttons_down &= static_cast<uint16_t>(~button_bit);
    }
}

void mouse_clear_latches() { buttons_latched = 0; }

int mouse_pointer_x() { return pos_x; }
int mouse_pointer_y() { return pos_y; }

void mouse_reset_state() {
    present = false;
    visibility = -1;
    pos_x = 320;
    pos_y = 240;
    buttons_down = buttons_latched = 0;
    for (int i = 0; i < 3; ++i) press_count[i] = press_x[i] = press_y[i] = 0;
}
