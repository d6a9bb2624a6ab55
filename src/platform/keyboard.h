// The keyboard as a PC BIOS keeps it: a type-ahead buffer of characters
// (code page 437 bytes; an extended key is 0 followed by its scan code) and
// the SHIFT flags, which are read directly and never enter the buffer.
#pragma once

#include <cstdint>

constexpr uint8_t right_shift_flag = 1;  // bit 0
constexpr uint8_t left_shift_flag = 2;   // bit 1

constexpr int key_buffer_size = 64;  // keys, not counting the scan-code halves

// Scan codes of the extended keys.
constexpr uint8_t scan_f1 = 59;  // F1..F10 are 59..68
constexpr uint8_t scan_home = 71;
constexpr uint8_t scan_up = 72;
constexpr uint8_t scan_pgup = 73;
constexpr uint8_t scan_left = 75;
constexpr uint8_t scan_right = 77;
constexpr uint8_t scan_end = 79;
constexpr uint8_t scan_down = 80;
constexpr uint8_t scan_pgdn = 81;
constexpr uint8_t scan_insert = 82;
constexpr uint8_t scan_delete = 83;

// The program reads the keyboard through key_pressed, read_key and
// shift_flags (program_calls.h), which take fresh input first.

// When the last press of that SHIFT key came (the clock of delay; 0 before
// the first): the display server's time stamp of it where the machine gives
// one on the program's clock (key_clock.h), otherwise when the program took
// it in (the backend takes input in as it comes, also in the middle of a
// wait).
uint64_t shift_pressed_at_us(uint8_t flag);
// Whether that time is the display server's stamp: a stamp may lie before
// a look at the keys that had not yet got the press.
bool shift_press_stamped(uint8_t flag);

// Fed by the backends.
void keyboard_put_char(uint8_t cp437);
void keyboard_put_extended(uint8_t scan);
// stamped_us: the press's time from the display server's stamp, on the
// clock of delay (key_time_from_stamp_us); 0: taken in now.
void keyboard_set_shift(uint8_t flag, bool down, uint64_t stamped_us = 0);
void keyboard_reset();

// The heartbeat's side (poll.cpp, program_calls.cpp).
// A key or the second byte of an extended key is waiting.
bool keyboard_has_key();
// Takes one byte of the key that is waiting (keyboard_has_key).
uint8_t keyboard_take_byte();
// The SHIFT keys down now or pressed since the latches were last cleared.
uint8_t keyboard_shift_state();
// The keyboard keeps a SHIFT press visible to every read until the program
// next waits, so a press and release between two polls is never lost.
void keyboard_clear_latches();
