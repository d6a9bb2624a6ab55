// The stimulus parameters of the five tests: one table per test, one
// element per setting, and the palette entries that show a setting's colours.
//
// Indexing: a table is indexed by the setting number 1..3 directly; element
// 0 exists only so that the numbers stay as the operator sees them, and it
// is always 0. The arrays inside an element hold shades, tones or speeds
// k = 1..4 and are laid out as in the files, so shade k is red[k - 1].
//
// Each element is one record of its settings file, byte for byte
// (lab/settings_records.h).
#pragma once

#include "lab/settings_records.h"

// The tables, [1..3] by setting; element 0 unused. All zero at start.
extern shade_setting shade_settings[settings_count + 1];
extern rt_colour_setting rt_colour_settings[settings_count + 1];
extern pitch_setting pitch_settings[settings_count + 1];
extern rt_sound_setting rt_sound_settings[settings_count + 1];
extern speed_setting speed_settings[settings_count + 1];

// stimulus_colours[k], k = 1..4: the palette entry (and colour register) that
// shows colour k; element 0 unused. The square and the reaction signal use
// stimulus_colours[1].
constexpr int stimulus_colours[stimuli_count + 1] = {0, 3, 11, 10, 14};

// Every table back to all zero, as at program start.
void settings_reset();
