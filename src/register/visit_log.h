// visits.csv: a row when a visit begins, with the person as typed and the
// station's state, and a row when Table has stored it in people.dat or
// rescued it. Each visit has a random id that every trial row of it
// carries, so its trials are joined to its record exactly. Written as the
// trial log is (csv_log.h); a failure is reported once, on the console and
// by visit_log_problem, and never stops a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Person screen's OK: a new visit with a new id and the local date and
// time of the OK, to the second; its row is written at once.
void visit_log_begin();

// The id of the visit that is running. Tests run without the Person
// screen's OK (from the main menu straight to TESTING, or again after
// Table) begin a visit of their own here, with the visit_start of the last
// OK (empty when there was none).
const std::string& visit_log_id();

// The visit's cells in front of every trial row: visit_start, then name,
// group, age and gender as they are now.
std::vector<std::string> visit_person_cells();

// The trial log wrote `rows` rows of the running visit.
void visit_log_rows_written(int rows);

// Table stored the visit as record `record` (from 1) of people.dat, with
// its visit number; the visit ends.
void visit_log_stored(long record, int visit_no);
// Table could not store the visit; it went into the file `rescued_in` (a
// name in the lab, or a path outside it); the visit ends.
void visit_log_rescued(const std::string& rescued_in);
// The visit ends without a record (nothing was stored or saved).
void visit_log_end();

// Null while the log is written; otherwise what went wrong.
const char* visit_log_problem();

// No visit begun and no problem, as at program start.
void visit_log_reset();
