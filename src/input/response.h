// Answers with the SHIFT keys, timed in steps of the 1 ms delay.
#pragma once

#include <cstdint>

// Waits for a SHIFT key; choice := 0 for right, 1 for left (right wins when
// both are down). Returns the number of 1 ms steps until it was down (at
// least 1), after both keys are up again.
int32_t wait_choice(uint8_t& choice);
// One look: false at once when no SHIFT key is down (choice untouched);
// otherwise choice as above, and true once both keys are up again.
bool poll_choice(uint8_t& choice);
// Counts the steps until each hand's SHIFT key is down; returns after both
// have been down and both are up again.
void wait_both_hands(int32_t& left_count, int32_t& right_count);

// When the last count started (its onset) and when its keys were seen down,
// in monotonic microseconds: choice_seen_us for wait_choice and a true
// poll_choice, left_seen_us and right_seen_us for wait_both_hands.
// count_handed_over_us is when the stimulus frame's hand-off to the display
// returned (the tone's onset for a tone): the onset that the trial log
// keeps.
extern uint64_t count_onset_us;
extern uint64_t count_handed_over_us;
extern uint64_t choice_seen_us;
extern uint64_t left_seen_us;
extern uint64_t right_seen_us;
