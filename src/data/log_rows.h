// The rows of trials.csv: its header, the cells that make a row's visit,
// and which rows are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lab/person_record.h"

// The day (YYYY-MM-DD) of the log's first visit, from the visit_start
// cells of its visits' identities; empty when none has one.
std::string first_log_day(const std::vector<std::vector<std::string>>& identities);
// Whether a stored visit should have its trials in a log whose first day
// is `first_day`: one of that day or later (older ones were stored before
// the log was kept).
bool expected_in_log(const person_record& r, const std::string& first_day);

// The log's header as cells.
const std::vector<std::string>& log_header_cells();
// Whether the cells are the log's header, or the header of a log begun
// before the visit ids (without visit_id).
bool is_log_header(const std::vector<std::string>& cells);
// The row's visit_id; empty in a row from before the ids.
const std::string& row_visit_id(const std::vector<std::string>& cells);
// The cells that make a visit (visit_start, name, group, age, gender, and
// the visit_id) as one key.
void log_visit_key(const std::vector<std::string>& cells, std::string& key);
// A visit's key as two independent 64-bit hashes: 16 bytes a visit
// whatever its cells hold; the keys of two different visits share both
// only with a chance of about one in 2^128.
struct visit_key_hash {
    uint64_t a, b;
    bool operator==(const visit_key_hash& o) const { return a == o.a && b == o.b; }
};
struct visit_key_hash_of {
    size_t operator()(const visit_key_hash& k) const { return size_t(k.a); }
};
visit_key_hash hash_of_visit_key(const std::string& key);
// Whether a row after the header is one to use: not the header again and
// of the log's number of cells (or one fewer, from before the visit ids);
// otherwise false, with the finding (its line number first) in `warnings`.
bool usable_log_row(const std::vector<std::string>& cells, size_t line, std::vector<std::string>& warnings);
