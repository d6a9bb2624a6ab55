// Where a value stands among others in the register tool's report: the
// percentile rank, the T-score and the band in words (docs/formats.md has
// the formulas; the quartiles are base/quantile.h).
#pragma once

#include <cstddef>
#include <vector>

// Fewer values than this are too few to compare with.
constexpr size_t fewest_to_compare = 10;

// The percentile rank of `x` among the ascending `sorted` values: the share
// of the values worse than x, those equal to x counting half, in percent
// (0..100), so that a high rank is always a good result. Worse is lower
// when `higher_is_better` (a score), higher otherwise (a time). 0 when
// there are no values.
double percentile_rank(const std::vector<double>& sorted, double x, bool higher_is_better);

// The mean and the standard deviation (n - 1 in the divisor) of values.
struct mean_sd {
    double mean = 0, sd = 0;
    size_t n = 0;
};
mean_sd mean_and_sd(const std::vector<double>& values);

// The T-score of `x`: 50 + 10 z, z = (x - mean) / sd, its sign turned when
// lower is better, so a fast time has a high T. False when there are fewer
// than two values or they are all equal.
bool t_score(const mean_sd& m, double x, bool higher_is_better, double& t);

// The band of a percentile rank as printed (rounded to a whole number):
// "well below average" (0-10), "below average" (11-25), "average" (26-75),
// "above average" (76-90), "well above average" (91-100).
const char* band_of(int rounded_rank);
