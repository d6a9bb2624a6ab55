// pptb-data report: a visit's page to hand to the person, and the lab's
// overview, each one self-contained HTML page.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "data/trials_join.h"
#include "lab/person_record.h"

// What the report knows of the trial log: its visits when it was read,
// otherwise why not (no log, not the log's header, ...).
struct report_log {
    bool read = false;
    std::string problem;
    std::vector<log_visit> visits;
    visit_list list;  // visits.csv: the station of each visit
    // The overview's: each visit of the log as a summary, the day of the
    // log's first visit, and the visits that reached no record.
    std::vector<visit_summary> summaries;
    std::string first_day;
    std::vector<unstored_visit> unstored;
};

// The page of record k (0-based).
std::string visit_report_html(const std::vector<person_record>& records, size_t k, const report_log& log);
// The lab's overview: visits by month and group, the distribution of every
// stored value, the list of visits with their marks.
// Written to `out` as it is made.
void write_lab_report_html(const std::vector<person_record>& records, const report_log& log, const std::string& lab,
                           std::ostream& out);

// The latest visit (by date, then the later record) whose stored name is
// `name` as Table stores it; -1 when there is none.
long latest_visit_of(const std::vector<person_record>& records, const std::string& name);

// The log's visit joined to record k, or null.
const log_visit* visit_of_record(const report_log& log, size_t k);
