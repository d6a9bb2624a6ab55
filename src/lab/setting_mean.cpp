/*
 * Turns whole trial counts into seconds: a sum of 4000 at 1000 per second becomes 333, then 0.333.
 */
#include "lab/setting_mean.h"

double count_seconds(int32_t count, double units_per_second) {
    return static_cast<double>(count) / units_per_second;
}

double setting_mean_seconds(int32_t total, double units_per_second) {
    return count_seconds(total / setting_trial_count, units_per_second);
}
