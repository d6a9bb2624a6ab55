// The results of a setting: the score and mean time of the discrimination
// tests, the two hands' mean times of the reaction-time tests, their result
// lines and where they are stored in current_person.
#pragma once

#include <cstdint>
#include <string>

#include "lab/test_table.h"
#include "register/current_person.h"

// Stimulus 2 is answered with the right SHIFT key (choice 0), the others
// with the left one (choice 1).
bool answer_is_right(int stimulus, uint8_t choice);
// +1 for a right answer, -1 for a wrong one.
int32_t answer_points(int stimulus, uint8_t choice);

std::string score_line(int32_t score);        // "Score: " and the score in 2 places
std::string time_line(double seconds);        // "Time:" and the time in 6 places, 3 decimals
std::string time_left_line(double seconds);   // "Time left: " ...
std::string time_right_line(double seconds);  // "Time right: " ...

// A discrimination setting's result screen and store: the score and the
// mean of `total` (in the test's count unit) at (100, 100) and (100, 120) in
// the colour, style and justification in effect; the test's results of
// battery.current_setting in current_person := the score (its low 16 bits)
// and the mean (setting_mean_seconds).
void end_discrimination_setting(test_id test, int32_t score, int32_t total);
// The same for a reaction-time setting: the means of the two hands' sums,
// left hand first.
void end_reaction_setting(test_id test, int32_t left_total, int32_t right_total);
