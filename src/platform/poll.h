// The heartbeat of every input poll. Internal to the front.
#pragma once

#include <cstdint>

// One poll of the program: takes the input that has arrived, shows pending
// drawing at the display's pace, and when nothing has happened for a while
// waits a little for input (1 ms, 10 ms after a long idle spell), so an idle
// program does not burn a core; input ends the wait at once.
void poll_input();
// A timed wait begins: the program is not idle, and presses seen so far
// have had their reads.
void note_timed_wait();
// ... and has ended: the program is busy, not idle.
void note_timed_wait_end();
// True once the program has waited for the operator since the last call:
// polled without news long enough to idle, or read a key. The delay chain is
// broken by that, and by nothing else.
bool take_idle_break();
// A key has been read from the buffer (read_key).
void note_operator_key();
void poll_reset();
