// visits.csv: each visit's beginning, with the station's state, and its end.
#include "register/visit_log.h"

#include <cstdio>

#include "base/cp437.h"
#include "lab/csv_text.h"
#include "lab/visit_columns.h"
#include "platform/platform.h"
#include "pptb_version.h"
#include "register/csv_log.h"
#include "register/current_person.h"

namespace {

// One record serves the whole file. The id marks whether a visit runs: a begin sets it, and
// storing, rescuing or ending clears it. The start time and the problem text outlive the visit, so
// a later one can carry the last OK's time, and a failure already reported stays quiet until the
// reset.
struct visit_log_record {
    std::string id;           // empty while no visit runs
    std::string visit_start;  // ISO 8601 local time of the last OK; empty before one
    int rows = 0;             // trial rows written for the running visit
    std::string problem;      // empty while the log is written
};
visit_log_record visit;

std::string number(long long value) { return std::to_string(value); }

// Thousandths with three decimals: "59.940" from 59940.
std::string thousandths(long long value) {
    // The remainder is padded to three digits, so 5 gives "0.005" and not "0.5".
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", value / 1000, value % 1000);
    return text;
}

// The order decides when several flags hold: a station that is neither allowed nor turned on reads
// "off-not-allowed", even when it was also turned off.
std::string realtime_cell(const realtime_state& r) {
    if (r.on) return r.memory_locked ? "on-locked" : "on-unlocked";
    if (!r.allowed) return "off-not-allowed";
    if (r.turned_off) return "off-by-PPTB_REALTIME";
    return "off";
}

std::string scale_cell(const display_state& d) {
    // A factor other than 0 settles the cell, 2 giving "2x". With factor 0, one side smaller than
    // the screen is enough for "shrunk", and only then does the fit flag count.
    if (d.place.factor != 0) return number(d.place.factor) + "x";
    if (d.width < screen_width || d.height < screen_height) return "shrunk";
    return d.fit ? "fit" : "uneven";
}

const char* trigger_cell(port_access a) {
    switch (a) {
    case port_access::ok: return "ok";
    case port_access::denied: return "denied";
    case port_access::busy: return "busy";
    default: return "absent";
    }
}

// Which clock times the keys; empty without a screen.
std::string key_clock_cell() {
    if (!machine_display().available) return "";
    return machine_key_clock().server ? visit_keys_by_server : visit_keys_taken_in;
}

// The station's cells of a begun row, version to scale.
std::vector<std::string> station_cells() {
    // Each state is read once, so the cells about one device agree with each other. The list is
    // copied by position from the version column on, so its order must follow the column table;
    // what does not apply stays an empty cell, never a missing one.
    const realtime_state r = machine_realtime();
    const display_state d = machine_display();
    const sound_state s = machine_sound();
    const port_state p = machine_port();
    const bool refresh = d.available && d.on_refresh;
    return {PPTB_VERSION,
            realtime_cell(r),
            !d.available ? "none" : refresh ? "on-refresh" : "at-once",
            refresh && d.refresh_millihertz > 0 ? thousandths(d.refresh_millihertz) : "",
            refresh ? (d.flip_times ? "yes" : "no") : "",
            s.present ? s.driver : "",
            s.present ? s.device : "",
            s.present ? number(s.rate_hz) : "",
            s.present ? number(s.buffer_samples) : "",
            s.present ? thousandths(static_cast<long long>(s.lead_us)) : "",
            p.device,
            trigger_cell(p.access),
            d.available ? d.driver + " " + number(d.width) + "x" + number(d.height) : "",
            d.available ? number(d.place.width) + "x" + number(d.place.height) : "",
            d.available ? scale_cell(d) : ""};
}

// The station's cells at the end of a begun row, sound_timed on.
std::vector<std::string> late_station_cells() {
    const sound_state s = machine_sound();
    // The lateness is given only for sound that is present but not timed, and a negative value
    // leaves the cell empty.
    return {s.present ? (s.timed ? "yes" : "no") : "",
            s.present && !s.timed && s.late_us >= 0 ? thousandths(static_cast<long long>(s.late_us)) : ""};
}

void write_row(const std::vector<std::string>& cells) {
    std::vector<std::string> names(visit_columns, visit_columns + visit_column_count);
    const int error = csv_log_append(visit_log_file, csv_row(names), csv_row(cells), "visits");
    // Only the first failure gets past this line to the console. Later rows are still tried, but a
    // row that fails is not kept for another attempt.
    if (error == 0 || !visit.problem.empty()) return;
    visit.problem = csv_log_problem(visit_log_file, error);
    console_write_line(visit.problem);
}

// A row of the running visit: its id and event, the rest empty.
std::vector<std::string> event_cells(const char* event) {
    std::vector<std::string> cells(visit_column_count);
    cells[visit_column_id] = visit.id;
    cells[visit_column_event] = event;
    return cells;
}

void begin_visit() {
    uint8_t bytes[visit_id_bytes] = {};
    machine_random_bytes(bytes, sizeof bytes);
    // The id must be set before event_cells copies it into the row. The start time is left alone,
    // so a visit begun through visit_log_id repeats the last one.
    visit.id = visit_id_text(bytes);
    visit.rows = 0;
    std::vector<std::string> cells = event_cells(visit_begun);
    const std::vector<std::string> person = visit_person_cells();
    // The row already has its full width, so the copies overwrite cells in place and must fit
    // inside it.
    std::copy(person.begin(), person.end(), cells.begin() + visit_column_start);
    const std::vector<std::string> station = station_cells();
    std::copy(station.begin(), station.end(), cells.begin() + visit_column_version);
    cells[visit_column_key_clock] = key_clock_cell();
    const std::vector<std::string> late = late_station_cells();
    std::copy(late.begin(), late.end(), cells.begin() + visit_column_sound_timed);
    write_row(cells);
}

}  // namespace

void visit_log_begin() {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0;
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    get_date(year, month, day, day_of_week);
    get_time(hour, minute, second, hundredths);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(year), unsigned(month), unsigned(day),
                  unsigned(hour), unsigned(minute), unsigned(second));
    // Set before begin_visit, which reads it back through visit_person_cells for the row.
    visit.visit_start = text;
    begin_visit();
}

const std::string& visit_log_id() {
    // Asking for the id can therefore write a row. The trial log asks while it builds its own row,
    // so the count is zeroed before that trial's rows are added.
    if (visit.id.empty()) begin_visit();
    return visit.id;
}

std::vector<std::string> visit_person_cells() {
    return {visit.visit_start,
            cp437_to_utf8(counted_text(current_person.name)),
            cp437_to_utf8(counted_text(current_person.group)),
            number(current_person.age),
            current_person.gender == 1 ? "male" : "female"};
}

// Counts rows once they are written, not when they are logged: two kept rows that go out with a
// new one add 3 at once.
void visit_log_rows_written(int rows) { visit.rows += rows; }

void visit_log_stored(long record, int visit_no) {
    visit_log_id();  // a visit stored without a trial begins now
    std::vector<std::string> cells = event_cells(visit_stored);
    cells[visit_column_record] = number(record);
    cells[visit_column_visit_no] = number(visit_no);
    cells[visit_column_trial_rows] = number(visit.rows);
    write_row(cells);
    // Cleared even when the row could not be written, so the next request for an id begins a new
    // visit.
    visit.id.clear();
}

void visit_log_rescued(const std::string& rescued_in) {
    visit_log_id();
    std::vector<std::string> cells = event_cells(visit_rescued);
    cells[visit_column_trial_rows] = number(visit.rows);
    cells[visit_column_rescued_in] = rescued_in;  // the bytes of the path
    write_row(cells);
    visit.id.clear();
}

// Writes no row, so the visit's first row stays without a closing one.
void visit_log_end() { visit.id.clear(); }

// The pointer reaches into the record and holds until visit_log_reset.
const char* visit_log_problem() { return visit.problem.empty() ? nullptr : visit.problem.c_str(); }

void visit_log_reset() { visit = {}; }
