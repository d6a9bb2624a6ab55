/*
 * Ranks a value in one pass over values in any order, and interpolates quantiles in sorted ones.
 */
#include "data/percentile.h"

#include <cmath>

double percentile_rank(const std::vector<double>& values, double x) {
    if (values.empty()) return 0.0;
    double below = 0.0, equal = 0.0;
    for (double v : values) {
        below += v < x;
        equal += v == x;
    }
    // For 1, 2, 2, 4 and x = 2: 100 * (1 + 2 / 2) / 4 = 50.
    return 100.0 * (below + equal / 2.0) / double(values.size());
}

double quantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    const double place = p * double(sorted.size() - 1);
    const size_t low = size_t(std::floor(place));
    // No right neighbour to interpolate with: p = 1, or a single value.
    if (low + 1 >= sorted.size()) return sorted.back();
    const double part = place - double(low);
    // For 10, 20, 30, 40 and p = 0.25: place 0.75, so 10 + 0.75 * 10 = 17.5.
    return sorted[low] + part * (sorted[low + 1] - sorted[low]);
}
