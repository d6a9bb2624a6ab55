// The one quantile of the report, the benchmarks and the robot: R's default
// (type 7), between the two nearest ranks.
#include <gtest/gtest.h>

#include <vector>

#include "base/quantile.h"

// With n sorted values the quantile lies at position p * (n - 1), counted from 0, and is
// interpolated between its two neighbours: {1, 2, 3, 4} at 0.25 gives position 0.75, hence 1 +
// 0.75 * (2 - 1) = 1.75.
TEST(quantile, between_the_two_nearest_ranks_as_r_and_numpy) {
    // Each value equals its own index, so the expected quantile is the position itself: 0.99 * 100
    // = 99 is a rank, 0.99 * 99 = 98.01 is not.
    std::vector<double> hundred, hundred_and_one;
    for (int i = 0; i < 100; ++i) hundred.push_back(i);
    for (int i = 0; i <= 100; ++i) hundred_and_one.push_back(i);
    struct case_t {
        const char* what;
        std::vector<double> sorted;
        double p;
        double q;
    };
    const case_t cases[] = {
        {"no values", {}, 0.5, 0.0},
        {"one value, the smallest", {8}, 0.0, 8.0},
        {"one value, a quartile", {8}, 0.25, 8.0},
        {"one value, the largest", {8}, 1.0, 8.0},
        {"two values: halfway, not the upper one", {1, 2}, 0.5, 1.5},
        {"two values, the smallest", {1, 2}, 0.0, 1.0},
        {"two values, the largest", {1, 2}, 1.0, 2.0},
        {"first quartile", {1, 2, 3, 4}, 0.25, 1.75},
        {"median of an even count", {1, 2, 3, 4}, 0.5, 2.5},
        {"third quartile", {1, 2, 3, 4}, 0.75, 3.25},
        {"median of an odd count, whatever the largest", {1, 2, 3, 4, 100}, 0.5, 3.0},
        {"equal values", {5, 5, 5}, 0.3, 5.0},
        {"below zero", {-3, -1}, 0.5, -2.0},
        {"the largest of three", {1, 2, 3}, 1.0, 3.0},
        {"p99 of 101 values: a rank", hundred_and_one, 0.99, 99.0},
        {"p99 of 100 values: between two ranks", hundred, 0.99, 98.01},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // The interpolation rounds in binary (98.01 has no exact double), hence a tolerance
        // instead of equality.
        EXPECT_NEAR(quantile(c.sorted, c.p), c.q, 1e-12);
        // In any order: the same.
        std::vector<double> reversed(c.sorted.rbegin(), c.sorted.rend());
        // Proves the sort: {4, 3, 2, 1} taken as it stands would give 3.25 for the first quartile,
        // not 1.75.
        EXPECT_NEAR(quantile_of(reversed, c.p), c.q, 1e-12);
    }
    // quantile_of sorts a copy: the values stay as they were.
    const std::vector<double> values = {4, 1, 3, 2};
    EXPECT_DOUBLE_EQ(quantile_of(values, 0.25), 1.75);
    EXPECT_EQ(values, (std::vector<double>{4, 1, 3, 2}));
}
