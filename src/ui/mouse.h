// The mouse layer: presence check at start-up, the pointer, readings of the
// position and buttons, and the rectangle test that every screen uses.
#pragma once

#include <cstdint>

#include "ui/input_state.h"  // the last reading

// One reading of the button status and the pointer position.
void read_mouse(uint16_t& buttons, uint16_t& x, uint16_t& y);
// Shows (true) or hides (false) the pointer; hides nest, surplus shows do not.
void mouse_cursor(bool show);
// True when the pointer is strictly inside the corners (the outline is
// outside); the button status of the same reading goes to input_state.mouse_buttons.
bool mouse_in_area(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// Resets the driver at start-up; without a mouse the program ends.
void init_mouse();

// ---- the toolkit's own ----

// Resets the driver; true when a mouse is present.
bool reset_mouse(uint16_t& button_count);
// True when the button status is exactly `mask`; press count and place of
// the mask's button go to count, x, y.
bool mouse_pressed(uint16_t mask, uint16_t& count, uint16_t& x, uint16_t& y);
// True when no button at all is down; the release count and the place of
// the last release of the mask's button go to count, x, y.
bool mouse_released(uint16_t mask, uint16_t& count, uint16_t& x, uint16_t& y);
