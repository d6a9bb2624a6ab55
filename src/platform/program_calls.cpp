#include "platform/program_calls.h"

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/poll.h"

// ---- the keyboard ----

bool key_pressed() {
    poll_input();
    return keyboard_has_key();
}

uint8_t read_key() {
    while (!keyboard_has_key()) poll_input();
    note_operator_key();
    return keyboard_take_byte();
}

uint8_t shift_flags() {
    poll_input();
    return keyboard_shift_state();
}

// ---- the mouse driver ----

bool mouse_driver_reset(uint16_t& button_count) {
    poll_input();
    return mouse_restart(button_count);
}

void mouse_driver_status(uint16_t& status, uint16_t& x, uint16_t& y) {
    poll_input();
    mouse_status(status, x, y);
}

void mouse_driver_press_info(uint16_t button, uint16_t& status, uint16_t& count, uint16_t& x, uint16_t& y) {
    poll_input();
    mouse_take_information(button, false, status, count, x, y);
}

void mouse_driver_release_info(uint16_t button, uint16_t& status, uint16_t& count, uint16_t& x, uint16_t& y) {
    poll_input();
    mouse_take_information(button, true, status, count, x, y);
    // A program that asks for releases has seen the changes shown so far.
    mouse_end_holds();
}
