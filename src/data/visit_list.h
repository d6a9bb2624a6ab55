// visits.csv as the register tool reads it: each visit of the lab by its
// id, with the person and station of its beginning and the record that
// Table stored it as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/lab_files.h"
#include "lab/person_record.h"

struct listed_visit {
    std::string id;
    std::string begun;          // its begun row as CSV text, when kept (and the log has it)
    bool has_begun = false;     // visits.csv has its begun row
    std::string begun_name;     // the name typed at its beginning, as Table stores it
    long record = -1;           // the stored record, from 0; -1: none (or not this visit's)
    int visit_no = 0;
    long trial_rows = -1;       // trial rows written before Table; -1: not ended
    std::string rescued_in;     // the file it was rescued into (and merged from, when stored)
    size_t line = 0;            // the line of its first row in visits.csv
};

// A visit id (32 hexadecimal digits, is_visit_id) as its 16 bytes.
struct visit_id_bits {
    uint64_t high, low;
    bool operator==(const visit_id_bits& o) const { return high == o.high && low == o.low; }
};
struct visit_id_bits_hash {
    size_t operator()(const visit_id_bits& k) const noexcept {
        return size_t(k.high ^ (k.low * 0x9e3779b97f4a7c15ull));
    }
};
// The bytes of an id that is_visit_id takes.
visit_id_bits bits_of_visit_id(std::string_view id);

struct visit_list {
    bool keep_begun = true;            // read: keep each begun row (the station's cells)
    std::vector<listed_visit> visits;  // in the order they begin
    std::unordered_map<visit_id_bits, size_t, visit_id_bits_hash> of_id;  // by listed_visit_of_id
    std::vector<long> visit_of_record; // per record: its visit, -1 none
};

// The visit of the id in the list, -1 when it has none (or `id` is no
// visit id).
long listed_visit_of_id(const visit_list& list, std::string_view id);

// Each record's visit id, empty for a record without one.
std::vector<std::string> record_visit_ids(const visit_list& list);

// The cells of a begun row again (visit_columns.h), all empty when there is none.
std::vector<std::string> begun_cells(const listed_visit& v);
// The station's cells of a record's visit (visit_columns.h, version to
// scale, then the columns after rescued_in), all empty for a record
// without one.
std::vector<std::string> station_cells_of_record(const visit_list& list, size_t record);
// Their column names.
std::vector<std::string> station_column_names();

// visits.csv from `lab_dir` (missing: an empty list; a list.keep_begun of
// false, set before, keeps only each visit's name, not its station), its stored rows
// checked against `records`: a row that names a record that is not there,
// or one of another name or visit number, is not used. Its findings (rows
// cut or damaged, links not used) in `warnings`. False with `problem` when
// the file cannot be read or is not visits.csv.
bool read_visit_list(const std::string& lab_dir, const std::vector<person_record>& records, visit_list& list,
                     std::vector<std::string>& warnings, std::string& problem);
// The same from the file at `path`.
bool read_visit_list_file(const std::string& path, const std::vector<person_record>& records, visit_list& list,
                          std::vector<std::string>& warnings, std::string& problem);
// The list of the visits of the register at `people_path`: visits.csv beside
// it, or, for a register that merge wrote beside a lab's own, the
// NAME-visits.csv it wrote with it.
std::string visit_list_of_register(const std::string& people_path);
// The same on the file's bytes.
bool visit_list_of_text(const std::string& text, const std::vector<person_record>& records, visit_list& list,
                        std::vector<std::string>& warnings, std::string& problem);
