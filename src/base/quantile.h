// The quantiles of a set of values: the one definition of the report's
// quartiles and medians, the benchmarks' and the robot's figures (min,
// median, p99, max).
#pragma once

#include <vector>

// The p-quantile (0 <= p <= 1) of ascending `sorted` values, between the
// two nearest ranks as R's default (type 7) and numpy's do: the value at
// place p * (n - 1), counted from 0, and between two values the straight
// line from one to the other. p 0 is the smallest value, p 1 the largest;
// 0 when there are no values.
double quantile(const std::vector<double>& sorted, double p);
// The same of values in any order (a sorted copy of them).
double quantile_of(std::vector<double> values, double p);
