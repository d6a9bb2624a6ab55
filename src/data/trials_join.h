// The visits of trials.csv, each joined to the stored visit it belongs to
// (trials_join.cpp says how a visit finds its record).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "register/person_record.h"
#include "register/trial_columns.h"

// One usable row of the log.
struct trial_row {
    int test, setting, trial;  // test as logged_tests
    bool left;                 // the answer or hand
    int points;                // +1 right, -1 wrong (discrimination tests)
    long long count;
    bool hundredths;           // count in hundredths of a second (speed)
};

// One visit of the log: the rows that share visit_start, name, group, age
// and gender.
struct log_visit {
    std::vector<std::string> identity;  // visit_start, name, group, age, gender
    // Per test and setting, the trials of its last complete run (the one
    // that counted): 12 rows, or 24 (left, right) in a reaction-time test;
    // empty when no run was complete.
    std::array<std::array<std::vector<trial_row>, 3>, logged_test_count> counted;
    long record = -1;  // index into the records, -1: none
};

// The visits of the log in the order they begin. False with `problem` when
// the text is not CSV with the log's header; rows that cannot be used are
// named in `warnings`.
bool log_visits(const std::string& trials, const std::vector<person_record>& records, std::vector<log_visit>& visits,
                std::vector<std::string>& warnings, std::string& problem);
