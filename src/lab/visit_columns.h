// visits.csv, the lab's list of visits beside trials.csv: a row when a
// visit begins, with the person as typed and the station's state, and a
// row when Table stores it (its record in people.dat) or rescues it (the
// file it went to). Every trial row of the visit carries its visit_id.
// docs/formats.md says what every column holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* visit_log_file = "visits.csv";

constexpr int visit_column_count = 29;
constexpr const char* visit_columns[visit_column_count] = {
    "visit_id",       "event",        "visit_start",  "name",          "group",
    "age",            "gender",       "version",      "realtime",      "frames",
    "refresh_hz",     "flip_times",   "sound_driver", "sound_device",  "sound_rate_hz",
    "sound_buffer_samples", "sound_lead_ms", "trigger_port", "trigger", "display",
    "picture",        "scale",        "record",       "visit_no",      "trial_rows",
    "rescued_in",     "key_clock",
    "sound_timed",    "sound_late_ms",
};

// The column numbers, in the order above.
enum visit_column {
    visit_column_id, visit_column_event, visit_column_start, visit_column_name, visit_column_group,
    visit_column_age, visit_column_gender, visit_column_version, visit_column_realtime, visit_column_frames,
    visit_column_refresh_hz, visit_column_flip_times, visit_column_sound_driver, visit_column_sound_device,
    visit_column_sound_rate_hz, visit_column_sound_buffer_samples, visit_column_sound_lead_ms,
    visit_column_trigger_port, visit_column_trigger, visit_column_display, visit_column_picture,
    visit_column_scale, visit_column_record, visit_column_visit_no, visit_column_trial_rows,
    visit_column_rescued_in, visit_column_key_clock,
    visit_column_sound_timed, visit_column_sound_late_ms,
};

// A list written before the later columns (appended at the end) has fewer:
// its header is the first names above, at least this many, and its rows
// read as rows of today's list with the later cells empty.
constexpr int visit_column_count_least = 26;
// Whether `cells` is the header of a list of visits, today's or an older one.
bool is_visit_header(const std::vector<std::string>& cells);
// A row of a list of visits as today's columns: a row with fewer cells (from
// an older list, or an older station appending to today's) gets the later
// cells empty; false for a row with fewer than the least or more cells than
// today's.
bool visit_row_cells(std::vector<std::string>& cells);

// The clock that timed the keys of the visit (key_clock): the display
// server's stamps, or the program's take-in.
constexpr const char* visit_keys_by_server = "server";
constexpr const char* visit_keys_taken_in = "taken-in";

// The events of a row.
constexpr const char* visit_begun = "begun";
constexpr const char* visit_stored = "stored";
constexpr const char* visit_rescued = "rescued";

// A visit id: 128 random bits as 32 lower-case hex digits.
constexpr int visit_id_bytes = 16;
std::string visit_id_text(const uint8_t (&bytes)[visit_id_bytes]);
// Whether `text` is a visit id as visit_id_text writes it.
bool is_visit_id(std::string_view text);
