#include "data/percentile.h"

double percentile_rank(const std::vector<double>& values, double x) {
    if (values.empty()) return 0.0;
    double below = 0.0, equal = 0.0;
    for (double v : values) {
        below += v < x;
        equal += v == x;
    }
    return 100.0 * (below + equal / 2.0) / double(values.size());
}
