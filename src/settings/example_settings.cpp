#include "settings/example_settings.h"

#include "settings/settings_tables.h"

// Shades of one colour (blue-green) around level 44 whose steps shrink
// from setting to setting: 6, then 4, then 2 levels between neighbours.
static void example_shades() {
    const int step[4] = {0, 6, 4, 2};
    for (int s = 1; s <= 3; ++s) {
        for (int k = 0; k < 4; ++k) {
            int level = 44 + (k - 1) * step[s];
            shade_settings[s].red[k] = 0;
            shade_settings[s].green[k] = static_cast<uint8_t>(level);
            shade_settings[s].blue[k] = static_cast<uint8_t>(level * 2 / 3);
        }
    }
}

// Tones around 500 Hz whose spacing shrinks: 80, 40, then 20 Hz.
static void example_pitches() {
    const int spacing[4] = {0, 80, 40, 20};
    for (int s = 1; s <= 3; ++s) {
        for (int k = 0; k < 4; ++k) {
            pitch_settings[s].frequency[k] = static_cast<uint16_t>(500 + (k - 1) * spacing[s]);
        }
    }
}

// A yellow square; step delays of the four speeds closer together in each
// setting: 10 ms for speed 2 throughout.
static void example_speeds() {
    const uint16_t delays[4][4] = {{0, 0, 0, 0}, {4, 10, 16, 22}, {6, 10, 14, 18}, {8, 10, 12, 14}};
    for (int s = 1; s <= 3; ++s) {
        speed_settings[s].red = 63;
        speed_settings[s].green = 63;
        speed_settings[s].blue = 0;
        for (int k = 0; k < 4; ++k) speed_settings[s].step_delay[k] = delays[s][k];
    }
}

// Red, green and yellow signals; 500, 1000 and 2000 Hz reaction tones.
static void example_reaction_signals() {
    const uint8_t colours[4][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {63, 63, 0}};
    const uint16_t tones[4] = {0, 500, 1000, 2000};
    for (int s = 1; s <= 3; ++s) {
        rt_colour_settings[s].red = colours[s][0];
        rt_colour_settings[s].green = colours[s][1];
        rt_colour_settings[s].blue = colours[s][2];
        rt_sound_settings[s].frequency = tones[s];
    }
}

void example_settings() {
    example_shades();
    example_pitches();
    example_speeds();
    example_reaction_signals();
}
