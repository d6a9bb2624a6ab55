// pptb-data report: a visit's page to hand to the person, and the lab's
// overview, each one self-contained HTML page.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "data/norm_sample.h"
#include "data/report_standing.h"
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

// What the page of a visit shows beside the register and the log.
struct visit_page {
    std::string lab_name;              // empty: the lab has none
    std::string printed;               // the day the page is made, YYYY-MM-DD
    std::vector<norm_sample> samples;  // compared with: the live ones, or a frozen set
    std::vector<standing_row> rows;    // the standing (report_standing.h)
    std::vector<size_t> visits;        // the person's visits up to this one, in order
};
// The page's facts of record k: the live samples, or `frozen` when not
// null; the previous visit's change; the marks of the visit's trials.
visit_page visit_page_of(const std::vector<person_record>& records, size_t k, const report_log& log,
                         const norm_sample* frozen, const std::string& lab_name, const std::string& today);
// The page of record k (0-based).
std::string visit_report_html(const std::vector<person_record>& records, size_t k, const report_log& log,
                              const visit_page& page);
// Today's date, YYYY-MM-DD (local time).
std::string today_text();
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
