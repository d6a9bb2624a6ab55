/*
 * Turns one stored visit into a flat list of rows, and that list into CSV text. Each value read by
 * stored_value is compared once with the previous visit, then placed in every sample; the one
 * answer of higher_is_better steers the rank, the T-score and the words of the change. The rows of
 * one value stay next to each other in the samples' order, and the page's table counts on that
 * when it steps through them.
 */
#include "data/report_standing.h"

#include <cmath>

#include "data/norm_sample.h"
#include "data/percentile.h"
#include "data/register_values.h"
#include "data/report_html.h"
#include "data/report_retest.h"
#include "lab/csv_text.h"

bool stored_value(const person_record& r, test_id test, int setting, int which, double& value) {
    const setting_values v = setting_of(r, test, setting);
    if (!v.tested) return false;
    if (v.discrimination) {
        value = which == 0 ? double(v.score) : v.time_s;
    } else {
        // A hand's 0.000 is a hand not timed.
        value = which == 0 ? v.left_s : v.right_s;
        // The 0 has already been written to `value` here, and an untested setting leaves `value`
        // as it was, so a caller must look at the result before the number.
        return value != 0.0;
    }
    return true;
}

const char* value_name(test_id test, int which) {
    if (is_discrimination(test)) return which == 0 ? "score" : "time";
    return which == 0 ? "left" : "right";
}

bool higher_is_better(test_id test, int which) { return is_discrimination(test) && which == 0; }

// Integer division drops the last digit: 39 is still in band 3, and 40 begins band 4.
int age_band(int age) { return age / 10; }

std::string age_band_text(int age) {
    const int band = age_band(age);
    return std::to_string(band * 10) + "-" + std::to_string(band * 10 + 9);
}

std::string value_text(test_id test, int which, double value) {
    return higher_is_better(test, which) ? std::to_string(std::lround(value)) : seconds_text(value);
}

std::vector<standing_row> standing_rows(const std::vector<person_record>& records, size_t k,
                                        const std::vector<norm_sample>& samples, long previous,
                                        const retest_pairs* pairs) {
    std::vector<standing_row> rows;
    const person_record& me = records[k];
    for (const test_facts& f : test_table) {
        for (int setting = 1; setting <= 3; ++setting) {
            for (int which = 0; which < 2; ++which) {
                double value = 0;
                // A value that is not stored gives no row in any sample, so a value has either one
                // row per sample or none.
                if (!stored_value(me, f.test, setting, which, value)) continue;
                const bool better_high = higher_is_better(f.test, which);
                // What does not depend on the sample is worked out once in `base`, which is then
                // copied for each sample.
                standing_row base;
                base.test = f.test;
                base.setting = setting;
                base.which = which;
                base.value = value;
                double before = 0;
                // The previous visit may lack this value although the visit exists; `retest` then
                // stays false and the change is left out.
                if (previous >= 0 && stored_value(records[size_t(previous)], f.test, setting, which, before)) {
                    base.retest = true;
                    base.previous = before;
                    // The sign is that of the number, not of the progress: a time going from 0.450
                    // to 0.400 gives -0.050, which is better. So `better_high` goes along to
                    // change_words.
                    base.change = value - before;
                    const retest_value r = retest_of(
                        pairs ? pairs->pairs[test_index(f.test)][size_t(setting - 1)][size_t(which)]
                              : std::vector<std::pair<double, double>>{},
                        before, value);
                    base.retest_n = r.pairs;
                    base.judged = r.judged;
                    base.rci = r.rci;
                    base.change_words = change_words(r, better_high);
                }
                for (const norm_sample& s : samples) {
                    standing_row row = base;
                    const std::vector<double>& values = values_of(s.values, f.test, setting, which);
                    row.norm = s.name;
                    row.n = values.size();
                    row.enough = row.n >= fewest_to_compare;
                    if (row.enough) {
                        row.exact_rank = percentile_rank(values, value, better_high);
                        // The band is taken from the rounded rank, so that it agrees with the rank
                        // shown: an exact 10.4 is shown as 10 and banded as 10.
                        row.rank = int(std::lround(row.exact_rank));
                        row.band = band_of(row.rank);
                        row.has_t = t_score(mean_and_sd(values), value, better_high, row.t);
                    }
                    rows.push_back(row);
                }
            }
        }
    }
    return rows;
}

std::string standing_csv(const std::vector<standing_row>& rows) {
    std::string out = csv_row({"test", "setting", "measure", "value", "norm", "n", "percentile_rank", "t_score",
                               "band", "previous", "change", "rci"});
    for (const standing_row& r : rows) {
        const bool whole = higher_is_better(r.test, r.which);
        // The cells must keep the order of the header above. What was not worked out is an empty
        // cell, so that a missing rank cannot be read as a rank of 0.
        out += csv_row({facts_of(r.test).log_name, std::to_string(r.setting), value_name(r.test, r.which),
                        value_text(r.test, r.which, r.value), r.norm, std::to_string(r.n),
                        r.enough ? std::to_string(r.rank) : "", r.has_t ? std::to_string(std::lround(r.t)) : "",
                        r.enough ? r.band : "", r.retest ? value_text(r.test, r.which, r.previous) : "",
                        r.retest ? (whole ? std::to_string(std::lround(r.change)) : fixed_text(r.change, 3)) : "",
                        r.judged ? fixed_text(r.rci, 2) : ""});
    }
    return out;
}
