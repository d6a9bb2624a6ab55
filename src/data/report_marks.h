// The trials of a visit that a researcher would look at twice, and the
// stored settings whose trials the log lacks. A marked trial still counts
// in the stored mean, as the program counted it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/trials_join.h"
#include "lab/person_record.h"

// An answer faster than this is marked.
constexpr double fastest_answer_ms = 100.0;
// An answer slower than this many times the median of its hand and setting
// is marked.
constexpr double slowest_answer_times_median = 3.0;

struct trial_mark {
    test_id test;
    int setting, trial;
    bool left;         // the hand (or answering key)
    double ms;         // the answer's time
    double median_ms;  // the median of its hand and setting
    bool too_fast;     // below fastest_answer_ms; otherwise above three times the median
};

// A trial's count in milliseconds.
double trial_ms(const trial_row& t);
// The median time of the counted trials of one hand (or answering key).
double hand_median_ms(const std::vector<trial_row>& run, bool left);

// The marked trials of the visit's counted runs, by test, setting and trial.
std::vector<trial_mark> marked_trials(const log_visit& v);
// "setting 2, trial 5, left: 8500 ms, over three times the median (312 ms)".
std::string mark_text(const trial_mark& m);

// The (test, setting) pairs the record has stored as tested but whose
// counted trials are not in the log (`v` null: the visit has no rows).
std::vector<std::pair<test_id, int>> settings_without_trials(const person_record& r, const log_visit* v);

struct standing_row;
// The standing's rows of a value whose stored mean includes a marked trial
// marked, with the mean of its trials without the marked ones (the
// discrimination tests' time: all trials; a hand's: that hand's).
void mark_standing_rows(std::vector<standing_row>& rows, const log_visit& v, const std::vector<trial_mark>& marks);
