// The settings files of a lab: three fixed-size records each (record n is
// setting n), no header, in the lab directory. Each record is packed and
// little-endian. Multi-byte fields of a packed record are read and written
// by value; they cannot be bound to a reference.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

constexpr int settings_count = 3;  // settings 1..3 of every test
constexpr int stimuli_count = 4;   // shades, tones or speeds k = 1..4

// The ranges of the settings' values: what the editors step within and
// pptb-data check holds a settings file to. Each goes from 0.
constexpr int setting_level_max = 63;  // colour levels (6 bits), and step delays in ms
constexpr int tone_max_hz = 4000;      // tones in Hz

// A tone of 18 Hz or less is not sounded: the speaker cannot sound so low,
// and asking for one leaves the tone as it was (silence, or the tone before).
constexpr unsigned silent_tone_max_hz = 18;
constexpr bool tone_is_sounded(unsigned hz) { return hz > silent_tone_max_hz; }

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

constexpr const char* shade_settings_file = "colors.dat";     // shade_settings, 12-byte records
constexpr const char* rt_colour_settings_file = "color.dat";  // rt_colour_settings, 3 bytes
constexpr const char* pitch_settings_file = "sounds.dat";     // pitch_settings, 8 bytes
constexpr const char* rt_sound_settings_file = "sound.dat";   // rt_sound_settings, 2 bytes
constexpr const char* speed_settings_file = "speed.dat";      // speed_settings, 11 bytes

// The five files with the size of their records, colors.dat first: the
// order of loading and saving.
struct settings_file_layout {
    const char* name;
    unsigned record_size;
};
constexpr int settings_file_count = 5;
constexpr settings_file_layout settings_file_layouts[settings_file_count] = {
    {shade_settings_file, sizeof(shade_setting)},   {rt_colour_settings_file, sizeof(rt_colour_setting)},
    {pitch_settings_file, sizeof(pitch_setting)},   {rt_sound_settings_file, sizeof(rt_sound_setting)},
    {speed_settings_file, sizeof(speed_setting)},
};

// What start-up makes of a settings file of `size` bytes, records of
// `record_size`: records are read while the file has bytes left, at most
// settings_count of them, so
//   - `records` whole records are loaded (0..3), the other settings stay 0;
//   - cut_short: the file ends inside one of the first three records, whose
//     reading is the read error (100) that stops the program;
//   - `extra`: bytes after the third record, which are never read.
struct settings_size_verdict {
    int records;
    bool cut_short;
    bool extra;
};
settings_size_verdict settings_size_of(long size, unsigned record_size);

// The record size of the settings file `name`; 0 for any other name.
unsigned settings_record_size(const char* name);
