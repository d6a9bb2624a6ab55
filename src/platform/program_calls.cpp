#include "platform/program_calls.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/poll.h"
#include "platform/present.h"

// ---- the clock ----

void delay(unsigned ms) {
    note_timed_wait();
    uint64_t now = backend_now_us();
    if (take_idle_break()) delay_chain_break();
    const uint64_t deadline = delay_chain_extend(ms, now);
    // Drawing made before the wait is shown during it, at the display's
    // pace: a screen cleared before a fore-period is on the display while
    // the person waits.
    for (uint64_t due = present_due_us(); due < deadline; due = present_due_us()) {
        if (due > now) backend_wait_until(due);
        present_now();
        now = backend_now_us();
    }
    if (deadline > now) backend_wait_until(deadline);
    else backend_pump();
    note_timed_wait_end();
}

void restart_delay_chain() { restart_delay_chain_at(backend_now_us()); }

void restart_delay_chain_at(uint64_t start_us) {
    take_idle_break();  // a wait for the operator before the restart is over
    delay_chain_restart_at(start_us);
}

// ---- the display ----

void flush_display() {
    present_if_pending();
    restart_delay_chain();
}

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
