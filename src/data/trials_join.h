// The visits of trials.csv, each joined to the stored visit it belongs to
// (trials_join.cpp says how a visit finds its record).
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "lab/person_record.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "data/log_rows.h"
#include "data/visit_list.h"

// One usable row of the log.
struct trial_row {
    test_id test;
    int setting, trial;
    bool left;                // the answer or hand
    int points;               // +1 right, -1 wrong (discrimination tests)
    long long count;
    const count_unit* unit;   // of the count, as the row names it
};

// One visit of the log: the rows that share visit_start, name, group, age
// and gender.
struct log_visit {
    std::vector<std::string> identity;  // visit_start, name, group, age, gender
    std::string id;                     // visit_id; empty in a log from before the ids
    // Per test and setting, the trials of its last complete run (the one
    // that counted): 12 rows, or 24 (left, right) in a reaction-time test;
    // empty when no run was complete.
    std::array<std::array<std::vector<trial_row>, 3>, test_count> counted;
    long record = -1;  // index into the records, -1: none
    // Made from a visit_summary (the lab's overview): `counted` is empty,
    // and counted_settings says what it held.
    bool summarized = false;
    uint16_t counted_settings = 0;    // bit 3 * test + setting - 1: a counted run
};
// Whether the visit has a counted run of the test's setting.
bool has_counted_run(const log_visit& v, test_id test, int setting);

struct csv_stream;

// The visits of the log in the order they begin, read from the stream; the
// counted trials only of the visit joined to record `only_record` (-1: of
// every visit).
bool log_visits(csv_stream& in, const std::vector<person_record>& records, const visit_list& list, long only_record,
                std::vector<log_visit>& visits, std::vector<std::string>& warnings, std::string& problem);

// What the lab's overview keeps of a visit of the log: a few bytes, not
// its trials.
struct visit_summary {
    long record = -1;                           // index into the records, -1: none
    uint16_t counted_settings = 0;              // bit 3 * test + setting - 1: a counted run
    std::array<uint16_t, test_count> marked{};  // its marked trials (report_marks.h), by test
};
// The same log_visit as has_counted_run and settings_without_trials take it.
log_visit visit_of_summary(const visit_summary& s);
// A visit of the log that reached no record.
struct unstored_visit {
    std::string id;     // its visit_id; empty in a log from before the ids
    std::string name;   // as typed
    std::string start;  // visit_start
    long rows = 0;      // its rows in the log
    long listed = -1;   // its visit in visits.csv, -1: none
};
// Every visit of the log as a summary, in the order they begin, each made
// as soon as its last row is read: the memory holds the trials of the
// visits being read at the moment, not those of the whole log.
// `first_day` is first_log_day of all of them; `unstored` the visits that
// reached no record.
bool log_visit_summaries(csv_stream& in, const std::vector<person_record>& records, const visit_list& list,
                         std::vector<visit_summary>& summaries, std::string& first_day,
                         std::vector<unstored_visit>& unstored, std::vector<std::string>& warnings,
                         std::string& problem);
// The rows of the log from the stream, each with the record and visit
// number of its visit in front (empty when none), to `out`; `warnings` as
// joined_trials_text's.
bool joined_trials(csv_stream& in, const std::vector<person_record>& records, const visit_list& list, std::ostream& out,
                   std::vector<std::string>& warnings, std::string& problem);

// The findings of the log for check: its damaged rows, a cut-short end,
// the records without their trials, and the visits whose rows never reached
// a record.
bool trial_log_findings(csv_stream& in, const std::vector<person_record>& records, const visit_list& list,
                        std::vector<std::string>& warnings, std::string& problem);

// The same on the log's bytes. False with `problem` when
// the text is not CSV with the log's header; rows that cannot be used are
// named in `warnings`.
bool log_visits(const std::string& trials, const std::vector<person_record>& records, std::vector<log_visit>& visits,
                std::vector<std::string>& warnings, std::string& problem);

// Where the rows of each stored visit are in the log (for push): per
// record, the key of its visit's rows (log_visit_key) and the byte offsets
// of its first and last row; an empty key for a record that has no rows.
struct logged_span {
    std::string key;
    size_t first_at = 0, last_at = 0;
};
bool logged_spans(csv_stream& in, const std::vector<person_record>& records, const visit_list& list,
                  std::vector<logged_span>& of_record, std::vector<std::string>& warnings, std::string& problem);
