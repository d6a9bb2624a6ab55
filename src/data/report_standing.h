// A visit's standing: for each stored value, its percentile rank, T-score
// and band in each comparison sample (norm_sample.h), and against the
// person's previous visit its change and reliable-change index. One list of
// rows makes both the page's table and the CSV of `report --csv`.
#pragma once

#include <string>
#include <vector>

#include "lab/person_record.h"
#include "lab/test_table.h"

struct norm_sample;
struct retest_pairs;

// A stored value of a test's setting: `which` 0 is the score (or the left
// hand's mean time in a reaction-time test), 1 the mean time (or the right
// hand's). False when the setting was not tested.
bool stored_value(const person_record& r, test_id test, int setting, int which, double& value);
// "score", "time", "left", "right".
const char* value_name(test_id test, int which);
// Whether a higher value is a better one: a score; not a time.
bool higher_is_better(test_id test, int which);

// Ages in bands of ten years: 0 for 0-9, 1 for 10-19, ...; its text "30-39".
int age_band(int age);
std::string age_band_text(int age);

// One value of the visit in one sample.
struct standing_row {
    test_id test = test_id::shades;
    int setting = 1, which = 0;
    double value = 0;
    std::string norm;      // the sample's name
    size_t n = 0;          // its values
    bool enough = false;   // n at least fewest_to_compare: rank, T and band given
    int rank = 0;          // the percentile rank, rounded
    double exact_rank = 0;
    bool has_t = false;
    double t = 0;
    const char* band = "";
    // Against the previous visit, when there is one with the value.
    bool retest = false;
    double previous = 0, change = 0;
    size_t retest_n = 0;   // pairs of visits of the lab's reliability
    bool judged = false;   // rci given
    double rci = 0;
    const char* change_words = "";
    // Marks (report_marks.h): the mean includes a marked trial.
    bool marked = false;
    bool has_unmarked = false;
    double unmarked = 0;   // the mean without the marked trials
};

// Record k's rows: per stored value (test, setting, measure) one row per
// sample, in the samples' order; with `previous` (a record, or -1) and
// `pairs`, the change.
std::vector<standing_row> standing_rows(const std::vector<person_record>& records, size_t k,
                                        const std::vector<norm_sample>& samples, long previous,
                                        const retest_pairs* pairs);

// A value as the page and the CSV write it: a score whole, a time in
// seconds with three decimals.
std::string value_text(test_id test, int which, double value);

// The rows as CSV with its header: test, setting, measure, value, norm, n,
// percentile_rank, t_score, band, previous, change, rci.
std::string standing_csv(const std::vector<standing_row>& rows);
