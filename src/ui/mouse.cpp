// The mouse layer: each routine is one call of the mouse driver.
#include "ui/mouse.h"

#include "platform/platform.h"

void read_mouse(uint16_t& buttons, uint16_t& x, uint16_t& y) { mouse_driver_status(buttons, x, y); }

void mouse_cursor(bool show) {
    if (show) {
        mouse_driver_show();
    } else {
        mouse_driver_hide();
    }
}

bool mouse_in_area(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    uint16_t x = 0;
    uint16_t y = 0;
    read_mouse(input_state.mouse_buttons, x, y);
    return x1 < x && x < x2 && y1 < y && y < y2;
}

void init_mouse() {
    uint16_t button_count = 0;
    if (!reset_mouse(button_count)) {
        halt_with_message("Need a mouse for this.", 0);
    }
}

bool reset_mouse(uint16_t& button_count) { return mouse_driver_reset(button_count); }

// The driver numbers its buttons 0 left, 1 right, 2 middle; a mask names a
// button by its status bit.
static uint16_t button_number(uint16_t mask) {
    if (mask & mouse_left_button) return 0;
    if (mask & mouse_right_button) return 1;
    return 2;
}

bool mouse_pressed(uint16_t mask, uint16_t& count, uint16_t& x, uint16_t& y) {
    uint16_t status = 0;
    mouse_driver_press_info(button_number(mask), status, count, x, y);
    return status == mask;
}

bool mouse_released(uint16_t mask, uint16_t& count, uint16_t& x, uint16_t& y) {
    uint16_t status = 0;
    mouse_driver_release_info(button_number(mask), status, count, x, y);
    return status == 0;
}
