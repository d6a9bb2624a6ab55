// One presentation of the speed test: a square that grows from the centre
// of the screen by one pixel on every side per step.
#pragma once

#include <cstdint>

// The answer of the presentation under way: 2 none yet, 0 right SHIFT,
// 1 left SHIFT.
extern uint8_t speed_choice;
// Monotonic time of the presentation's onset: just before the trigger goes
// high.
extern uint64_t motion_onset_us;

// Presents the square of setting 1..3 at speed 1..4, with the trigger high
// from just before the first step until the time is taken. A SHIFT key stops
// the growth after the step in which it is seen. A demonstration leaves the
// square on the screen and waits for nothing; a trial erases the square and
// then waits for the answer. Returns the time of day at the end minus that
// at the start, in hundredths of a second.
int32_t motion_trial(bool demo, int16_t speed, uint8_t setting);

// The time of day in hundredths of a second since midnight.
int32_t time_of_day_hundredths();
// The same at an earlier moment of clock_us.
int32_t time_of_day_hundredths_at(uint64_t at_us);
