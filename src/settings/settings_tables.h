// The stimulus parameters of the five tests: one table per test, one
// element per setting, and the palette entries that show a setting's colours.
//
// Indexing: a table is indexed by the setting number 1..3 directly; element
// 0 exists only so that the numbers stay as the operator sees them, and it
// is always 0. The arrays inside an element hold shades, tones or speeds
// k = 1..4 and are laid out as in the files, so shade k is red[k - 1].
//
// Each element is one record of its settings file, byte for byte (packed,
// little-endian). Multi-byte fields of a packed record are read and written
// by value; they cannot be bound to a reference.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

constexpr int settings_count = 3;  // settings 1..3 of every test
constexpr int stimuli_count = 4;   // shades, tones or speeds k = 1..4

// colors.dat: the four shades of the colour shade test.
struct __attribute__((packed)) shade_setting {
    uint8_t red[stimuli_count];    // red[k - 1]: red level of shade k, 0..63
    uint8_t green[stimuli_count];  // green level of shade k
    uint8_t blue[stimuli_count];   // blue level of shade k
};
static_assert(sizeof(shade_setting) == 12);
static_assert(offsetof(shade_setting, red) == 0 && offsetof(shade_setting, green) == 4 &&
              offsetof(shade_setting, blue) == 8);

// color.dat: the signal of the colour reaction-time test.
struct __attribute__((packed)) rt_colour_setting {
    uint8_t red;    // 0..63
    uint8_t green;  // 0..63
    uint8_t blue;   // 0..63
};
static_assert(sizeof(rt_colour_setting) == 3);
static_assert(offsetof(rt_colour_setting, green) == 1 && offsetof(rt_colour_setting, blue) == 2);

// sounds.dat: the four tones of the pitch test.
struct __attribute__((packed)) pitch_setting {
    uint16_t frequency[stimuli_count];  // frequency[k - 1]: tone k in Hz, 0..4000
};
static_assert(sizeof(pitch_setting) == 8);

// sound.dat: the tone of the sound reaction-time test.
struct __attribute__((packed)) rt_sound_setting {
    uint16_t frequency;  // Hz, 0..4000
};
static_assert(sizeof(rt_sound_setting) == 2);

// speed.dat: the colour of the growing square and its four speeds.
struct __attribute__((packed)) speed_setting {
    uint8_t red;                          // 0..63
    uint8_t green;                        // 0..63
    uint8_t blue;                         // 0..63
    uint16_t step_delay[stimuli_count];   // step_delay[k - 1]: ms before each growth step at speed k, 0..63
};
static_assert(sizeof(speed_setting) == 11);
static_assert(offsetof(speed_setting, green) == 1 && offsetof(speed_setting, blue) == 2 &&
              offsetof(speed_setting, step_delay) == 3);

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
