// The station's state: what this machine and this lab directory can and
// cannot do for a visit. Filled at start-up and again whenever it is shown:
// in the Info window's small lines, and by pptb --check line by line.
#pragma once

#include <string>
#include <vector>

#include "platform/machine_state.h"
#include "lab/settings_records.h"

// found: three whole records; too_short: fewer whole records, the rest of
// the settings 0; cut_short: a record cut short, which stops start-up with
// the read error; too_long: more than three records, the rest never read
// (settings_size_of).
enum class settings_file_state { found, missing, too_short, cut_short, too_long, all_zero };
enum class register_state { absent, whole, damaged, read_only };

struct settings_file_check {
    const char* name;
    long expected_bytes;           // three records
    settings_file_state state;
    long size_bytes;               // -1 when missing
};

struct station_record {
    display_state display;
    sound_state sound;
    port_state trigger;
    realtime_state realtime;
    key_clock_state keys;
    settings_file_check settings[settings_file_count];
    register_state people;
    long people_bytes;             // -1 when absent
    bool people_dir_writable;      // an absent people.dat can be made
    bool font3_found;
    std::string font3_place;       // "." for the lab's own copy
    // The trial log: set by a refresh when a write of it has failed or
    // trials.csv cannot be written, and kept by every later refresh.
    // trial_log_problem says in a few words what went wrong ("trials.csv
    // not writable").
    bool trial_log_failed;
    std::string trial_log_problem;
    // Lab files that are symlinks the program does not follow: "NAME: why".
    std::vector<std::string> refused_links;
    // Empty, or who besides its owner may replace the lab's files (a lab
    // directory writable by others without the sticky bit).
    std::string lab_dir_writers;
    // Files of rescued visits in the lab and in the state directory.
    int rescued_in_lab;
    int rescued_outside;
    std::string rescue_dir;
};

extern station_record station;

// Looks at the machine and the lab directory anew; a failed trial log stays.
void station_refresh();
// The state back to nothing known, the trial log included.
void station_reset();

// A settings file that start-up reads whole (found, or longer than three
// records); a register that is whole or absent, and writable.
bool settings_file_usable(settings_file_state s);
bool register_usable();

// Whether a visit would store right data: a display, every settings file
// whole and not all zero, a register that is whole (or absent) and
// writable, a working trial log, and no lab file a symlink that is refused. Sound, trigger and priority only warn.
bool station_can_run_visit();

// The Info window's two small lines: the version with sound and trigger,
// then settings, register and priority, each no wider than max_width in
// the current text style; a missing part says so in plain words.
std::string station_info_line_1(int max_width);
std::string station_info_line_2(int max_width);

// The report of pptb --check: one line per part, then the verdict. Its
// lines are UTF-8: the program's own words are ASCII, and the lab and the
// place of font 3 are the bytes of their paths.
std::vector<std::string> station_report();
// Prints the report on the console and ends the program: exit code 0 when
// the station can run a visit, 1 when not.
[[noreturn]] void station_check();
