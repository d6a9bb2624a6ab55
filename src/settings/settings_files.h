// The settings files: three fixed-size records each (record n is setting n),
// no header, in the current directory.
#pragma once

#include "settings/settings_tables.h"

constexpr const char* shade_settings_file = "colors.dat";     // shade_settings, 12-byte records
constexpr const char* rt_colour_settings_file = "color.dat";  // rt_colour_settings, 3 bytes
constexpr const char* pitch_settings_file = "sounds.dat";     // pitch_settings, 8 bytes
constexpr const char* rt_sound_settings_file = "sound.dat";   // rt_sound_settings, 2 bytes
constexpr const char* speed_settings_file = "speed.dat";      // speed_settings, 11 bytes

// The five files with the size of their records, colors.dat first: the
// order of loading and saving. Element i's table is settings_file_table(i).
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

// The settings table of file i of settings_file_layouts (elements 0..3).
void* settings_file_table(int i);

// At start-up: fills all five tables from their files, colors.dat first and
// speed.dat last.
void load_settings();

// Writes all five tables to their files, in the same order.
void save_settings();

// Reads a settings file into `table`, whose element n (n = 1..3) starts at
// byte n * record_size. A file that cannot be opened leaves the table as it
// is, without a message (so does a FIFO, device or directory of that
// name); it is opened for reading only, so a write-protected
// file is still read. Records after the third are ignored. A record cut short
// by the end of the file is stored as far as it goes, then ends the program
// with the run-time error report (100).
void read_settings_file(const char* name, unsigned record_size, void* table);

// Writes elements 1, 2 and 3 of `table` as the new contents of the file,
// replacing it whole (file_replace): a failure or a kill leaves the old
// contents or the new. Any failure (a write-protected file, one that is not
// a regular file, a full disk) ends the program with the run-time error
// report.
void write_settings_file(const char* name, unsigned record_size, const void* table);
