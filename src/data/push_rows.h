// The stored visits of a lab as push sends them to the database: each
// visit's key, the hash of its content and its rows for the tables, in the
// text format of PostgreSQL's COPY. No connection here (push.cpp sends
// them); docs/database.md describes the tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/visit_list.h"
#include "lab/person_record.h"

// The version of the tables that push makes and writes (pptb_schema).
constexpr int push_schema_version = 1;

struct push_visit {
    size_t record = 0;        // from 0
    std::string key;          // its visit id, or for a record without one RECORD:HASH@SITE
    std::string hash;         // of its content: the record, its id, its station, its trials
    uint64_t hash_state = 0;
    int trials = 0;
    std::string visit_row, record_row, result_rows, trial_rows;  // COPY lines of each table
    std::string refused;      // why it cannot be sent: a cell that is not of its column's type
};

// The columns of each table, in the order of the COPY lines (pushed_at,
// the server's time, is left out).
std::vector<std::string> push_visit_columns();
std::vector<std::string> push_record_columns();
std::vector<std::string> push_result_columns();
std::vector<std::string> push_trial_columns();

// The visit of record `k` (from 0) of the register, before its trials.
push_visit push_visit_of(const std::vector<person_record>& records, size_t k, const visit_list& list,
                         const std::string& site);
// One row of trials.csv (17 or 18 cells, as read) added to the visit;
// `at` its byte offset in the log, which orders the rows as the log does.
void add_push_trial(push_visit& v, const std::vector<std::string>& cells, size_t at);
// The hash of the visit, once every row is added.
void finish_push_visit(push_visit& v);

// A COPY text line of the cells (an empty cell is NULL).
std::string copy_line(const std::vector<std::string>& cells);
// The FNV-1a hash of bytes as 16 hex digits.
std::string bytes_hash(const std::string& bytes);
