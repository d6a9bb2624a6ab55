// The lab's rules that the program and pptb-data share, each one function
// of src/lab/: a table of cases each, the edges among them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "lab/real6.h"
#include "lab/register_records.h"
#include "lab/setting_mean.h"

namespace {

bool same_bytes(const real6& a, const real6& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }

}  // namespace

TEST(lab_rules, a_settings_mean_is_the_sum_div_12_in_seconds) {
    struct case_t {
        int32_t total;
        double units;
        double seconds;
    };
    const case_t cases[] = {
        {3606, 1000.0, 0.300},       // 300.5 ms: the remainder is dropped
        {3599, 1000.0, 0.299},       // 299.9 ms
        {3600, 1000.0, 0.300},       // exactly
        {12, 1000.0, 0.001},         // the smallest mean of twelve counts of at least 1
        {11, 1000.0, 0.0},           // under 12: 0
        {0, 1000.0, 0.0},
        {845, 100.0, 0.70},          // the speed test's hundredths: 70.4
        {INT32_MAX, 1000.0, 178956.970},
        {INT32_MAX, 100.0, 1789569.70},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.units));
        EXPECT_EQ(setting_mean_seconds(c.total, c.units), c.seconds);
        EXPECT_TRUE(same_bytes(to_real6(setting_mean_seconds(c.total, c.units)), to_real6(c.seconds)));
        // The whole count of the mean in seconds is the mean itself, as
        // pptb-data check takes a stored mean apart.
        EXPECT_EQ(count_seconds(c.total / setting_trial_count, c.units), setting_mean_seconds(c.total, c.units));
    }
    EXPECT_EQ(count_seconds(1, 1000.0), 0.001);
    EXPECT_EQ(count_seconds(250, 1000.0), 0.25);
    EXPECT_EQ(count_seconds(7, 100.0), 0.07);
}

TEST(lab_rules, a_visit_number_counts_the_names_visits_up_to_32767) {
    struct case_t {
        int nth;
        int16_t visit_no;
    };
    const case_t cases[] = {{1, 1}, {2, 2}, {32766, 32766}, {32767, 32767}, {32768, 32767}, {100000, 32767},
                            {INT_MAX, 32767}};
    for (const case_t& c : cases) EXPECT_EQ(visit_number(c.nth), c.visit_no) << c.nth;
    EXPECT_EQ(visit_no_max, INT16_MAX);
}
