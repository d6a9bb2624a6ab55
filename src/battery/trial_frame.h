// What the five tests share: the random order of the twelve trials, the
// setting now running and the prompts of the test frame.
//
// Each setting of a test runs: instruction screen, (demonstration), start
// prompt, twelve trials, result screen, continue prompt. Esc at a prompt
// ends the test; keys typed while no prompt waits stay in the keyboard
// buffer and answer the next prompt.
#pragma once

#include <cstdint>

#include "lab/setting_mean.h"

constexpr int trials_count = setting_trial_count;  // trials of every setting

// The test now running.
struct battery_state {
    // trial_order[t], t = 1..12: the stimulus 1..4 of trial t; element 0 unused.
    uint8_t trial_order[trials_count + 1] = {};
    // The setting 1..3 of the test now running; keeps its last value afterwards.
    uint8_t current_setting = 0;
};
extern battery_state battery;

// Seeds the generator from the clock and deals 1, 2, 3, 4 three times each
// into free slots drawn at random.
void make_trial_order();

// The stimuli of a demonstration in the order shown: 1, 2, 3, 4, then 2
// twice more, all of it twice.
constexpr int demonstration_length = 12;
constexpr int demonstration_order[demonstration_length] = {1, 2, 3, 4, 2, 2, 1, 2, 3, 4, 2, 2};

// The key that answers stimulus k: "Right shift" for 2, "Left shift" else.
const char* key_label(int stimulus);

// ---- prompts (in the colour, text style and justification in effect) ----

// input_state.last_key := the next key; false when it is Esc.
bool key_goes_on();
// "To start the test ..." at (60, y), then key_goes_on.
bool start_prompt(int y);
// "For exit press <Esc> ..." at (20, 400), then key_goes_on.
bool continue_prompt();
