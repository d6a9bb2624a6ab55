// The program's calls that run the heartbeat: each takes fresh input first
// (a poll) or waits with the delay chain, then reads or sets the device
// below it. The devices themselves only hold what the machine feeds them.
#pragma once

#include <cstdint>

// The clock (clock.h).
// Consecutive delays chain their deadlines, so N delays of 1 ms last N ms,
// and a late wake-up shortens the next wait instead of shifting what
// follows. Waiting for the operator (polling idle, reading a key) breaks the
// chain: the next delay starts from now.
void delay(unsigned ms);
// Next delay starts from now (after drawing has been shown), or from start_us.
void restart_delay_chain();
void restart_delay_chain_at(uint64_t start_us);

// The display (display.h). Presents pending drawing now and restarts the
// delay chain, so a count that starts after it starts with the drawing on
// the display.
void flush_display();

// The keyboard (keyboard.h).
bool key_pressed();      // a key is waiting (fresh input is taken first)
uint8_t read_key();      // waits for a key and takes one byte of it
uint8_t shift_flags();   // the SHIFT state now; a press is seen by one read at least

// The mouse driver (mouse_driver.h).
bool mouse_driver_reset(uint16_t& button_count);  // true when a mouse is present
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
