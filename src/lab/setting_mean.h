// The stored mean of a setting: the rule that the tests store by and that
// pptb-data checks and joins the trial log by, so that a mean recomputed
// from the log is the stored one byte for byte.
#pragma once

#include <cstdint>

constexpr int setting_trial_count = 12;  // the trials of every setting

// A whole count of `units_per_second` units (1000: milliseconds, 100:
// hundredths) in seconds.
double count_seconds(int32_t count, double units_per_second);
// The mean of a setting's counts from their sum: the sum divided by 12 as a
// whole number (the remainder dropped), then in seconds. Stored with
// to_real6.
double setting_mean_seconds(int32_t total, double units_per_second);
