// The station state: the record and how each part of it is found out.
#include "shell/station.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "lab/register_records.h"
#include "lab/settings_records.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "platform/platform.h"
#include "lab/unsaved_visit.h"
#include "base/directories.h"
#include "register/export.h"
#include "register/people_file.h"
#include "register/trial_log.h"
#include "register/visit_log.h"

station_record station;

namespace {

// File i of the settings, not yet looked at.
settings_file_check unchecked_settings_file(int i) {
    // The expected size is that of settings 1 to 3 alone, since element 0 is not in the file:
    // records of 8 bytes would give 24. The size -1 means that none has been read.
    return {settings_file_layouts[i].name, long(settings_count) * settings_file_layouts[i].record_size,
            settings_file_state::missing, -1};
}

// A file that cannot be read is missing to the start-up, which treats it as
// absent; a failing read does not end the check.
void check_settings_file(settings_file_check& c) {
    // Set first, so that each early return below leaves the file as missing with size -1.
    c.state = settings_file_state::missing;
    c.size_bytes = -1;
    data_file f;
    if (file_open_existing(f, c.name, 1, file_access::read_only) != 0) return;
    long size = 0;
    uint8_t bytes[64] = {};
    size_t n = 0;
    const bool read = file_try_size(f, size) == 0 && file_try_read(f, bytes, sizeof bytes, n) == 0;
    file_try_close(f);
    if (!read) return;
    c.size_bytes = size;
    bool zero = true;
    // Looks at no more than the bytes read and the bytes expected, so data after the third record
    // cannot hide an all-zero table. With nothing read, zero stays true, which is why the size
    // tests below come first.
    for (size_t i = 0; i < n && i < static_cast<size_t>(c.expected_bytes); ++i) zero = zero && bytes[i] == 0;
    const settings_size_verdict v = settings_size_of(size, settings_record_size(c.name));
    // The order decides between verdicts that hold together. A file that is too long but starts
    // with zeros counts as all_zero, which is not usable, while too_long alone is.
    if (v.cut_short) c.state = settings_file_state::cut_short;
    else if (v.records < settings_count) c.state = settings_file_state::too_short;
    else if (zero) c.state = settings_file_state::all_zero;
    else if (v.extra) c.state = settings_file_state::too_long;
    else c.state = settings_file_state::found;
}

// Sets station.people on every path. The size stays -1 unless it could be read, and the
// writability is asked first because both a missing and a whole register depend on it.
void check_register() {
    station.people_bytes = -1;
    station.people_dir_writable = machine_file_writable(people_file);
    data_file f;
    const int error = file_open_existing(f, people_file, 1, file_access::read_only);
    if (error == io_file_not_found) {
        // A missing register counts as absent only where it could be created; otherwise the state
        // is read_only, which register_usable refuses.
        station.people = station.people_dir_writable ? register_state::absent : register_state::read_only;
        return;
    }
    if (error != 0) {
        station.people = register_state::damaged;  // there, but not a file that can be read
        return;
    }
    long size = 0;
    const bool read = file_try_size(f, size) == 0;
    file_try_close(f);
    if (!read) {
        station.people = register_state::damaged;
        return;
    }
    station.people_bytes = size;
    // Bytes left over after the last full record outrank a lack of write access: such a file is
    // damaged even when it is also read-only.
    if (register_size_of(size).left_over != 0) station.people = register_state::damaged;
    else if (!station.people_dir_writable) station.people = register_state::read_only;
    else station.people = register_state::whole;
}

// The trial log (trials.csv and the visits of visits.csv) fails once a
// write of it has failed, or when one of its files could not be written at
// all; a failure stays until the state is reset.
void check_trial_log() {
    struct log_file {
        const char* name;
        bool write_failed;
    };
    for (const log_file& f : {log_file{trial_log_file, trial_log_problem() != nullptr},
                              log_file{visit_log_file, visit_log_problem() != nullptr}}) {
        if (!f.write_failed && machine_file_writable(f.name)) continue;
        station.trial_log_failed = true;
        station.trial_log_problem = std::string(f.name) + (f.write_failed ? " write failed" : " not writable");
        return;
    }
}

// The lab's files that are symlinks of another user, and who may replace
// the lab's files.
void check_lab_directory() {
    station.refused_links.clear();
    std::vector<const char*> names;
    for (const auto& s : settings_file_layouts) names.push_back(s.name);
    for (const char* n : {people_file, export_file, trial_log_file, visit_log_file, sans_serif_font_file})
        names.push_back(n);
    for (const char* n : names) {
        const std::string why = file_link_problem(n);
        if (!why.empty()) station.refused_links.push_back(std::string(n) + ": " + why);
    }
    station.lab_dir_writers.clear();
    unsigned mode = 0;
    if (directory_mode(".", mode) == 0 && (mode & 01000) == 0) {  // not sticky
        if (mode & 0002) station.lab_dir_writers = "every user";
        else if (mode & 0020) station.lab_dir_writers = "its group";
    }
}

// Counts the rescued visits in the lab by their file names, and those kept elsewhere for this lab
// by its resolved path. A listing or a path that fails counts as 0 and is not reported.
void check_rescued_visits() {
    station.rescued_in_lab = 0;
    std::vector<std::string> names;
    if (directory_names("", names) == 0) {
        for (const std::string& n : names) station.rescued_in_lab += is_unsaved_visit_name(n);
    }
    station.rescue_dir = rescue_state_dir();
    std::string lab;
    station.rescued_outside = path_resolve(".", lab) == 0 ? static_cast<int>(rescued_outside_the_lab(lab).size()) : 0;
}

}  // namespace

// A file that is too long passes because its first three records are complete and not all zero.
bool settings_file_usable(settings_file_state s) {
    return s == settings_file_state::found || s == settings_file_state::too_long;
}

bool register_usable() {
    return station.people == register_state::absent || station.people == register_state::whole;
}

// The one place here that clears a trial log failure, since station_refresh keeps it. The settings
// then get their names and expected sizes back, which the empty record lacks.
void station_reset() {
    station = station_record{};
    for (int i = 0; i < settings_file_count; ++i) station.settings[i] = unchecked_settings_file(i);
}

void station_refresh() {
    station.display = machine_display();
    station.sound = machine_sound();
    station.trigger = machine_port();
    station.realtime = machine_realtime();
    station.keys = machine_key_clock();
    for (int i = 0; i < settings_file_count; ++i) {
        station.settings[i] = unchecked_settings_file(i);
        check_settings_file(station.settings[i]);
    }
    check_register();
    station.font3_found = machine_font3_found(station.font3_place);
    check_trial_log();
    check_lab_directory();
    check_rescued_visits();
}

// Judges the record as it stands and looks nothing up, so station_refresh must have run before.
// Sound, trigger, realtime, the font, the directory's writers and rescued visits do not count
// against a visit.
bool station_can_run_visit() {
    if (!station.display.available || station.trial_log_failed || !station.refused_links.empty()) return false;
    for (const auto& c : station.settings)
        if (!settings_file_usable(c.state)) return false;
    return register_usable();
}
