/*
 * Ranks a value within a sample and scores it against the sample's mean and deviation, turned so
 * that better results come out higher.
 */
#include "data/percentile.h"

#include <algorithm>
#include <cmath>

double percentile_rank(const std::vector<double>& sorted, double x, bool higher_is_better) {
    if (sorted.empty()) return 0.0;
    // For 1, 2, 2, 5 and x = 1, below is 0 and equal 1; when lower is better, three are worse,
    // giving 100 * 3.5 / 4 = 87.5.
    const auto low = std::lower_bound(sorted.begin(), sorted.end(), x);
    const auto high = std::upper_bound(low, sorted.end(), x);
    const double below = double(low - sorted.begin()), equal = double(high - low);
    const double worse = higher_is_better ? below : double(sorted.end() - high);
    return 100.0 * (worse + equal / 2.0) / double(sorted.size());
}

mean_sd mean_and_sd(const std::vector<double>& values) {
    mean_sd m;
    m.n = values.size();
    if (m.n == 0) return m;
    double sum = 0;
    for (double v : values) sum += v;
    m.mean = sum / double(m.n);
    if (m.n < 2) return m;
    double squares = 0;
    for (double v : values) squares += (v - m.mean) * (v - m.mean);
    m.sd = std::sqrt(squares / double(m.n - 1));
    return m;
}

bool t_score(const mean_sd& m, double x, bool higher_is_better, double& t) {
    // Written as !(sd > 0) so that a NaN deviation is turned away too.
    if (m.n < 2 || !(m.sd > 0)) return false;
    const double z = (x - m.mean) / m.sd;
    // With mean 20, sd 4 and a time of 14, z is -1.5 and T is 65.
    t = 50.0 + 10.0 * (higher_is_better ? z : -z);
    return true;
}

const char* band_of(int rounded_rank) {
    if (rounded_rank <= 10) return "well below average";
    if (rounded_rank <= 25) return "below average";
    if (rounded_rank <= 75) return "average";
    if (rounded_rank <= 90) return "above average";
    return "well above average";
}
