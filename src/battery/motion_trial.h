// One presentation of the speed test: a square that grows from the centre
// of the screen by one pixel on every side per step.
#pragma once

#include <cstdint>

// What one presentation saw.
struct motion_answer {
    int32_t count = 0;      // the time of day at the end minus that at the start, in hundredths of a second
    uint8_t choice = 2;     // 2 none, 0 right SHIFT, 1 left SHIFT
    uint64_t onset_us = 0;  // monotonic: just before the trigger went high
    uint64_t seen_us = 0;   // when the answer's key was seen down (0: none)
};

// Presents the square of setting 1..3 at speed 1..4, with the trigger high
// from just before the first step until the time is taken. A SHIFT key stops
// the growth after the step in which it is seen. A demonstration leaves the
// square on the screen and waits for nothing; a trial erases the square and
// then waits for the answer.
motion_answer motion_trial(bool demo, int16_t speed, uint8_t setting);

// The time of day in hundredths of a second since midnight.
int32_t time_of_day_hundredths();
// The same at an earlier moment of clock_us.
int32_t time_of_day_hundredths_at(uint64_t at_us);
