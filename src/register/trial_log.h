// The trial log: every trial of every test appends its rows to trials.csv
// in the lab directory as it ends, in one write that is flushed to the disk.
// Demonstrations write nothing. The log never changes people.dat or
// export.txt, and never delays the visit: what the test has drawn is shown
// before a row is written, and its lock waits only tens of milliseconds.
// Rows the log cannot take (a failed write, a lock held too long) are kept
// and written with the next trial's rows, or at Table; what the log still
// cannot take then goes into a file of its own, so no row is lost. A
// failure is reported once on the console and by trial_log_problem.
#pragma once

#include <cstdint>
#include <string>

#include "lab/test_table.h"

// What a test knows of one trial besides its answer.
struct logged_trial {
    test_id test;                // its log name and count unit from the test table
    int setting;                 // 1..3
    int trial;                   // 1..12
    int stimulus;                // 1..4; 0 in the reaction-time tests (empty cell)
    std::string stimulus_value;  // "R G B" levels, Hz, or the step delay in ms
    unsigned fore_period_ms;     // the wait before the onset
    uint64_t onset_us;           // monotonic time of the onset
};

// The visit begins (the Person screen's OK): its local date and time, to
// the second, stand in every row until the next visit begins. Rows kept
// from the visit before are dealt with first, as trial_log_visit_ends does.
void trial_log_visit_started();

// Rows of the visit that the log could not take, kept at Table.
struct unlogged_trials_record {
    int rows = 0;          // 0: every row of the visit is in trials.csv
    int error = 0;         // the log's I/O error at Table
    std::string saved_in;  // trials-unsaved-YYYYMMDD-HHMMSS-XXXXXXXX.csv, beside the log or in the
                           // state directory; empty when they could not be saved
};
extern unlogged_trials_record unlogged_trials;

// Table, before the visit is stored: the rows kept are written once more;
// those the log still cannot take go, with the log's header, into a new
// file trials-unsaved-YYYYMMDD-HHMMSS-XXXXXXXX.csv beside it (when the lab
// cannot take that, into the state directory of rescued visits), and
// unlogged_trials says how many and where, for the results table.
void trial_log_visit_ends();

// Called as the trial ends, after the test has cleared its screen.
// A discrimination trial: the answer (choice 0 right, 1 left), whether it
// was right, the count the test used and when the key was seen.
void log_choice_trial(const logged_trial& t, uint8_t choice, bool correct, int32_t count, uint64_t seen_us);
// A reaction-time trial: one row per hand, left first.
void log_hands_trial(const logged_trial& t, int32_t left_count, uint64_t left_seen_us, int32_t right_count,
                     uint64_t right_seen_us);

// The levels of a colour as the log writes them: "R G B".
std::string colour_levels(unsigned red, unsigned green, unsigned blue);

// Null while the log is written; otherwise what went wrong, for the
// station state.
const char* trial_log_problem();

// No visit begun and no problem, as at program start.
void trial_log_reset();
