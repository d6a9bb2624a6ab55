// Where a value stands among others: the percentile rank of the register
// tool's report (its quartiles: base/quantile.h).
#pragma once

#include <cstddef>
#include <vector>

// Fewer values than this are too few to compare with.
constexpr size_t fewest_to_compare = 10;

// The percentile rank of `x` among `values` (which hold x itself): the
// share of the values below x, those equal to x counting half, in percent
// (0..100). 0 when there are no values.
double percentile_rank(const std::vector<double>& values, double x);
