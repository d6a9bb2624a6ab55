/*
 * Interpolates linearly on ascending values; the any-order form sorts its own copy first.
 */
#include "base/quantile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

double quantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    // For 10, 20, 40, 80 and p 0.5, place is 1.5, giving 20 + 0.5 * 20 = 30.
    const double place = p * double(sorted.size() - 1);
    const size_t low = size_t(std::floor(place));
    // At p 1 no upper neighbour exists.
    if (low + 1 >= sorted.size()) return sorted.back();
    const double part = place - double(low);
    return sorted[low] + part * (sorted[low + 1] - sorted[low]);
}

double quantile_of(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return quantile(values, p);
}
