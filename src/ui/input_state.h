// What the screens last read of the operator: the key and the mouse.
#pragma once

#include <cstdint>

struct operator_input {
    uint8_t last_key = 0;  // the key last read by a screen; 0 when none was waiting
    // Button status of the last reading by mouse_in_area or button_clicked:
    // bit 0 left, bit 1 right, bit 2 middle (1 = the left button alone).
    uint16_t mouse_buttons = 0;
    // Pointer position of the last reading by button_clicked, in screen pixels.
    uint16_t mouse_x = 0;
    uint16_t mouse_y = 0;
};
extern operator_input input_state;
