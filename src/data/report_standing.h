// A visit's standing in its lab: for each stored value, its percentile rank
// among the lab's visits of the same group, of the same gender and age band,
// and of all, each with the number of visits compared.
#pragma once

#include <string>
#include <vector>

#include "lab/person_record.h"
#include "lab/test_table.h"

// A stored value of a test's setting: `which` 0 is the score (or the left
// hand's mean time in a reaction-time test), 1 the mean time (or the right
// hand's). False when the setting was not tested.
bool stored_value(const person_record& r, test_id test, int setting, int which, double& value);
// "score", "time", "left", "right".
const char* value_name(test_id test, int which);

// Ages in bands of ten years: 0 for 0-9, 1 for 10-19, ...; its text "30-39".
int age_band(int age);
std::string age_band_text(int age);

struct standing {
    double percentile;  // percentile_rank among the compared visits
    size_t compared;    // N: the visits compared, the visit itself among them
};
struct visit_standing {
    standing group, gender_age, all;
};

// The standing of record k's stored value among the records that have the
// same value tested; only for a value record k has.
visit_standing standing_of(const std::vector<person_record>& records, size_t k, test_id test, int setting,
                           int which);

// "62 (N 40)", or "too few to compare (N 4)" when N is below
// fewest_to_compare.
std::string standing_text(const standing& s);
