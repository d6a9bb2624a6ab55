// trials.csv, the trial log of the lab: one row per trial (two for a
// reaction-time trial, one per hand), written by the tests and read by
// pptb-data. docs/formats.md says what every column holds.
#pragma once

constexpr const char* trial_log_file = "trials.csv";

constexpr int trial_column_count = 18;
constexpr const char* trial_columns[trial_column_count] = {
    "visit_start", "name",  "group",          "age",  "gender",           "test",           "setting",
    "trial",       "stimulus", "stimulus_value", "response", "correct", "count", "unit",
    "onset_to_seen_us", "fore_period_ms", "version", "visit_id",
};

// The column numbers, in the order above.
enum trial_column {
    column_visit_start, column_name, column_group, column_age, column_gender, column_test, column_setting,
    column_trial, column_stimulus, column_stimulus_value, column_response, column_correct, column_count,
    column_unit, column_onset_to_seen_us, column_fore_period_ms, column_version, column_visit_id,
};

