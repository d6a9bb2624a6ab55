// The speed settings editor: the colour of the growing square and the four
// step delays of each setting of the speed test (speed.dat), with the
// square of the selected speed growing as a preview while the operator
// edits. Keyboard only.
#pragma once

#include <cstdint>

#include "settings/settings_tables.h"

constexpr int preview_radius_max = 65;  // largest half-size of a preview square

// Edits speed_settings, settings 1 to 3 in turn (Esc goes on), then
// rewrites speed.dat.
void edit_speed_settings();

// The value box above speed editor.item, with its patches and arrow buttons,
// then show_speed_values.
void draw_speed_control();
// Frames the selected component and writes the colour levels and the step
// delay of the selected speed.
void show_speed_values();
// Grows the selected speed's square step by step until a key is pressed;
// then the key is in input_state.last_key and editor.preview_key is set.
void animate_speed_preview();
// Waits up to ms milliseconds in 1 ms steps, ending early at a key; a key
// waiting at the end is read into input_state.last_key and editor.preview_key is set.
void preview_wait(uint16_t ms);
