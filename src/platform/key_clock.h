// The clock of the keys: a key's time from the display server's own time
// stamp of its event, where the server gives one and its clock is the
// program's. The X server stamps every event with its 32-bit millisecond
// clock, which on Linux is CLOCK_MONOTONIC in whole milliseconds (it turns
// over every 49.7 days). Whether it is the program's clock is checked by a
// round trip (an event made between two readings of the monotonic clock)
// when the screen opens and every minute after; a server whose stamp lies
// more than 1 ms outside its round trip times no keys, and the keys are
// timed when the program takes them in.
#pragma once

#include <cstdint>

// How far off a round trip may find the server's clock and still time keys.
constexpr int64_t key_clock_tolerance_us = 1000;
// How often the machine checks the server's clock again.
constexpr uint64_t key_clock_check_every_us = 60000000;

// The end of the server's millisecond `server_ms` on CLOCK_MONOTONIC, in
// microseconds (an event stamped so came no later than then), in the turn of
// the 32-bit clock nearest to near_us (a moment of CLOCK_MONOTONIC close to
// the stamp: its take-in, or the end of the round trip).
uint64_t server_ms_end_us(uint32_t server_ms, uint64_t near_us);
// How far the server's stamp of an event made between before_us and
// after_us (CLOCK_MONOTONIC) lies outside that span: 0 when the millisecond
// it names overlaps the span, negative when it lies before it, positive
// after.
int64_t server_stamp_off_us(uint32_t server_ms, uint64_t before_us, uint64_t after_us);

// Whether a check that found the server's clock off_us away lets it time keys.
bool key_clock_within(int64_t off_us);

// The machine's check of the server's clock: what the last round trip found.
void key_clock_note_check(int64_t off_us, uint64_t at_us);
// Whether a check is due (none yet, or the last a minute before now_us, on
// the clock of delay).
bool key_clock_check_due(uint64_t now_us);
// Whether the last check found the server's clock within the tolerance.
bool key_clock_agrees();
// What the last check found (0 before the first).
int64_t key_clock_off_us();
// A key's time on the clock of delay from its server stamp: the end of the
// stamped millisecond (later by as much as the last check found the stamps
// early, so a press is never timed before it came), never after its take-in (taken_in_us, CLOCK_MONOTONIC;
// the clock of delay is CLOCK_MONOTONIC less epoch_us). 0 when the server's
// clock does not agree (or the stamp lies before the clock's start): the key
// is then timed at its take-in.
uint64_t key_time_from_stamp_us(uint32_t server_ms, uint64_t taken_in_us, uint64_t epoch_us);
void key_clock_reset();
