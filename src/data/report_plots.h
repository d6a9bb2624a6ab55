// The pictures of the register tool's report, as inline SVG.
#pragma once

#include <string>
#include <vector>

#include "data/report_marks.h"
#include "data/trials_join.h"
#include "lab/person_record.h"

// A test's trials in three panels, one per setting: each trial's time by
// hand (reaction-time tests) or by right and wrong answer (discrimination
// tests), the stored means as dashed lines, marked trials ringed in red.
// `v` null: the visit has no rows in the log.
std::string trials_plot(test_id test, const person_record& r, const log_visit* v, const std::vector<trial_mark>& marks);

// One row of dots per value with the median and quartiles as a box, on a
// common axis from `low` to `high`, `unit` after its last figure and
// `axis_title` (what the values are, in words) below it.
struct strip_row {
    std::string label;
    std::vector<double> values;  // ascending
};
std::string strip_plot(const std::vector<strip_row>& rows, double low, double high, const std::string& unit,
                       const std::string& axis_title);

// The round number at or above `x` for an axis' end (1, 2 or 5 times a
// power of ten).
double axis_end(double x);

// A value over the person's visits, oldest first, as a small line with a
// dot a visit (the last one filled); empty with fewer than two.
std::string visits_plot(const std::vector<double>& values);
