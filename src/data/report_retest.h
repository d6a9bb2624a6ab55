// A visit against the person's earlier one: the change of each value and
// its reliable-change index (Jacobson and Truax) from the lab's own
// test-retest reliability (docs/formats.md has the formulas).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "data/norm_sample.h"
#include "lab/person_record.h"

// Fewer pairs of visits than this are too few to judge a change by.
constexpr size_t fewest_retest_pairs = 10;
// |RCI| at or above this is a reliable change (5 % two-sided).
constexpr double reliable_change = 1.96;

// The person's visits up to record k in order of visit (by date, then by
// place in the register), visits stored twice left out, k itself last.
std::vector<size_t> visits_up_to(const std::vector<person_record>& records, const std::vector<long>& repeated,
                                 const visit_index& index, size_t k);

// Per value, the first and the second visit that have it of each person of
// the lab who has two, the visits of `left_out` (a stored name) left out.
struct retest_pairs {
    std::array<std::array<std::array<std::vector<std::pair<double, double>>, 2>, 3>, test_count> pairs;
};
retest_pairs lab_retest_pairs(const std::vector<person_record>& records, const std::vector<long>& repeated,
                              const visit_index& index, const std::string& left_out);

struct retest_value {
    size_t pairs = 0;        // N of the reliability
    bool judged = false;     // enough pairs and a usable spread
    double reliability = 0;  // r: the first visits' values against the second's
    double s_diff = 0;       // sqrt(2) SD1 sqrt(1 - r)
    double rci = 0;          // (now - before) / s_diff
};
// The change from `before` to `now` judged by the pairs.
retest_value retest_of(const std::vector<std::pair<double, double>>& pairs, double before, double now);

// "reliably better", "reliably worse" or "no reliable change" (a lower
// time is better).
const char* change_words(const retest_value& r, bool higher_is_better);
