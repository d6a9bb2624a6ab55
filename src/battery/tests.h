// The five tests of the battery, run from the TESTING menu in this order by
// "All tests". Each runs settings 1, 2 and 3 of its settings table in turn,
// hides the mouse pointer while it runs, stores each completed setting's
// results into current_person and returns at Esc on a prompt or after
// setting 3, with the pointer shown again. A test left with Esc returns the
// same way; the caller goes on as after any other test.
#pragma once

#include "lab/test_table.h"

void shade_test();      // colour shades: shade 2 right SHIFT, 1, 3, 4 left
void speed_test();      // speed of a growing square: speed 2 right, 1, 3, 4 left
void pitch_test();      // pitch of a tone: tone 2 right, 1, 3, 4 left
void colour_rt_test();  // both hands' reaction time to a colour
void sound_rt_test();   // both hands' reaction time to a tone

// Runs the test of the test table's row `test`.
void run_test(test_id test);
