/*
 * Picks out trials answered faster than a fixed floor or slower than a multiple of the median of
 * their hand and setting, puts them into words, and works out what a mean would be without them.
 * marked_trials builds the list from the visit's counted runs; mark_text and mark_standing_rows
 * take that list, so it must be built first and from the same visit. settings_without_trials
 * stands apart and compares the record with the log. Only the standing rows are written to; the
 * record and the visit stay as they are.
 */
#include "data/report_marks.h"

#include <algorithm>
#include <cmath>

#include "data/register_values.h"
#include "base/quantile.h"
#include "data/report_standing.h"

// A count of 500 at 2000 per second is 250 ms. The row's unit is read without a check, so it must
// be set.
double trial_ms(const trial_row& t) { return double(t.count) * (1000.0 / t.unit->per_second); }

double hand_median_ms(const std::vector<trial_row>& run, bool left) {
    std::vector<double> times;
    for (const trial_row& t : run) {
        if (t.left == left) times.push_back(trial_ms(t));
    }
    std::sort(times.begin(), times.end());
    return quantile(times, 0.5);
}

std::vector<trial_mark> marked_trials(const log_visit& v) {
    std::vector<trial_mark> marks;
    for (const test_facts& test : test_table) {
        for (int s = 1; s <= 3; ++s) {
            const std::vector<trial_row>& run = v.counted[test_index(test.test)][size_t(s - 1)];
            // Index 0 is the right hand and 1 the left, as the lookup by t.left below expects. The
            // medians include the trials that end up marked.
            const double median[2] = {hand_median_ms(run, false), hand_median_ms(run, true)};
            for (const trial_row& t : run) {
                const double ms = trial_ms(t);
                const double m = median[t.left ? 1 : 0];
                const bool too_fast = ms < fastest_answer_ms;
                // Both limits are strict: with a median of 300 ms, 900 ms is not marked but 901 ms
                // is.
                if (too_fast || ms > slowest_answer_times_median * m) {
                    marks.push_back({test.test, s, t.trial, t.left, ms, m, too_fast});
                }
            }
        }
    }
    return marks;
}

std::string mark_text(const trial_mark& m) {
    const std::string hand = is_discrimination(m.test) ? (m.left ? "left key" : "right key") : (m.left ? "left" : "right");
    std::string text = "setting " + std::to_string(m.setting) + ", trial " + std::to_string(m.trial) + ", " + hand +
                       ": " + std::to_string(std::lround(m.ms)) + " ms, ";
    if (m.too_fast) return text + "below " + std::to_string(int(fastest_answer_ms)) + " ms";
    return text + "over three times the median (" + std::to_string(std::lround(m.median_ms)) + " ms)";
}

std::vector<std::pair<test_id, int>> settings_without_trials(const person_record& r, const log_visit* v) {
    std::vector<std::pair<test_id, int>> missing;
    for (const test_facts& test : test_table) {
        for (int s = 1; s <= 3; ++s) {
            if (!setting_of(r, test.test, s).tested) continue;
            if (v == nullptr || !has_counted_run(*v, test.test, s)) {
                missing.push_back({test.test, s});
            }
        }
    }
    return missing;
}

void mark_standing_rows(std::vector<standing_row>& rows, const log_visit& v, const std::vector<trial_mark>& marks) {
    for (standing_row& row : rows) {
        if (higher_is_better(row.test, row.which)) continue;  // a score counts answers, not their times
        const bool discrimination = is_discrimination(row.test);
        // For a discrimination test both keys belong to the row; otherwise which 0 takes the left
        // hand and 1 the right.
        auto ours = [&](int setting, bool left) {
            return setting == row.setting && (discrimination || left == (row.which == 0));
        };
        for (const trial_mark& m : marks) row.marked = row.marked || (m.test == row.test && ours(m.setting, m.left));
        if (!row.marked) continue;
        double sum = 0;
        size_t n = 0;
        for (const trial_row& t : v.counted[test_index(row.test)][size_t(row.setting - 1)]) {
            if (!ours(row.setting, t.left)) continue;
            bool marked = false;
            for (const trial_mark& m : marks) {
                // Both hands can have a trial of the same number, so the hand is compared too.
                marked = marked || (m.test == row.test && m.setting == row.setting && m.trial == t.trial && m.left == t.left);
            }
            if (marked) continue;
            sum += trial_ms(t);
            ++n;
        }
        // With every trial marked there is no mean to give, and row.unmarked keeps the value it
        // had. Otherwise it is in seconds: 300 and 500 ms give 0.4.
        row.has_unmarked = n > 0;
        if (n > 0) row.unmarked = sum / double(n) / 1000.0;
    }
}
