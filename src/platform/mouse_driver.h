// The mouse driver: presence, the pointer with its show/hide nesting counter,
// position in screen pixels, the button status word, press and release
// information.
// The pointer is drawn by the machine over the frame, never into it.
#pragma once

#include <cstdint>

constexpr uint16_t mouse_left_button = 1;
constexpr uint16_t mouse_right_button = 2;
constexpr uint16_t mouse_middle_button = 4;

bool mouse_driver_reset(uint16_t& button_count);  // true when a mouse is present
void mouse_driver_show();
void mouse_driver_hide();
void mouse_driver_status(uint16_t& buttons, uint16_t& x, uint16_t& y);
// Press information of one button (0 left, 1 right, 2 middle): status is the
// current status word, count the presses since the last call for that button,
// x and y the place of the last of them.
void mouse_driver_press_info(uint16_t button, uint16_t& status, uint16_t& count,
                             uint16_t& x, uint16_t& y);
// Release information of one button, the same way: count the releases since
// the last call for that button, x and y the place of the last of them.
void mouse_driver_release_info(uint16_t button, uint16_t& status, uint16_t& count,
                               uint16_t& x, uint16_t& y);
bool mouse_pointer_visible();
int mouse_pointer_x();
int mouse_pointer_y();

// Fed by the backends.
void mouse_set_present(bool present);
void mouse_moved(int x, int y);
void mouse_button(uint16_t button_bit, bool down);
void mouse_reset_state();
