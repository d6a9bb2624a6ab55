/*
 * Judges a person's change in a value by how the same value differs between the first and second
 * visits of the lab's people. lab_retest_pairs collects those pairs per test, setting and value;
 * retest_of turns one such list and two values into an index, and change_words names the outcome.
 * visits_up_to picks one person's visits. Both ways of gathering visits follow index.order, which
 * decides what counts as earlier.
 */
#include "data/report_retest.h"

#include <algorithm>
#include <cmath>

#include "data/percentile.h"
#include "data/report_standing.h"
#include "lab/counted_string.h"

std::vector<size_t> visits_up_to(const std::vector<person_record>& records, const std::vector<long>& repeated,
                                 const visit_index& index, size_t k) {
    const std::string name = counted_text(records[k].name);
    std::vector<size_t> visits;
    for (size_t j : index.order) {
        if (j == k) break;
        // A negative entry means not repeated, and so does a record beyond the end of the list.
        if (j < repeated.size() && repeated[j] >= 0) continue;
        if (counted_text(records[j].name) == name) visits.push_back(j);
    }
    // Added outside the loop, so k is there even if it is itself marked as repeated, and the
    // result is never empty.
    visits.push_back(k);
    return visits;
}

retest_pairs lab_retest_pairs(const std::vector<person_record>& records, const std::vector<long>& repeated,
                              const visit_index& index, const std::string& left_out) {
    retest_pairs out;
    // The visits that count, in order; then one value at a time, with per
    // person 0 none yet, 1 the first seen (and its value), 2 done.
    std::vector<size_t> visits;
    for (size_t k : index.order) {
        if (k < repeated.size() && repeated[k] >= 0) continue;
        if (counted_text(records[k].name) != left_out) visits.push_back(k);
    }
    // Both are indexed by index.person, whose numbers must therefore stay below the number of
    // records.
    std::vector<uint8_t> seen(records.size());
    std::vector<double> first(records.size());
    for (const test_facts& f : test_table) {
        for (int s = 1; s <= 3; ++s) {
            for (int which = 0; which < 2; ++which) {
                // first need not be cleared, as it is read only after seen has become 1 for this
                // value.
                std::fill(seen.begin(), seen.end(), 0);
                auto& pairs = out.pairs[test_index(f.test)][size_t(s - 1)][size_t(which)];
                for (size_t k : visits) {
                    double value = 0;
                    // A visit without this value is passed over, so a pair may come from a
                    // person's first and third visits.
                    if (!stored_value(records[k], f.test, s, which, value)) continue;
                    const size_t who = index.person[k];
                    if (seen[who] == 0) {
                        first[who] = value;
                        seen[who] = 1;
                    } else if (seen[who] == 1) {
                        pairs.push_back({first[who], value});
                        seen[who] = 2;
                    }
                }
            }
        }
    }
    return out;
}

retest_value retest_of(const std::vector<std::pair<double, double>>& pairs, double before, double now) {
    retest_value r;
    r.pairs = pairs.size();
    if (r.pairs < fewest_retest_pairs) return r;
    std::vector<double> a, b;
    for (const auto& [x, y] : pairs) {
        a.push_back(x);
        b.push_back(y);
    }
    const mean_sd ma = mean_and_sd(a), mb = mean_and_sd(b);
    // Put as a negation so that a spread that is not a number is turned away too.
    if (!(ma.sd > 0) || !(mb.sd > 0)) return r;
    double cov = 0;
    for (size_t i = 0; i < a.size(); ++i) cov += (a[i] - ma.mean) * (b[i] - mb.mean);
    cov /= double(a.size() - 1);
    r.reliability = cov / (ma.sd * mb.sd);
    // Rounding can lift r slightly above 1, and the max keeps the root real. With an SD of 0.05
    // and r 0.92, s_diff is 0.02, so a change from 0.300 to 0.250 gives an index of -2.5.
    r.s_diff = std::sqrt(2.0) * ma.sd * std::sqrt(std::max(0.0, 1.0 - r.reliability));
    if (!(r.s_diff > 0)) return r;
    r.rci = (now - before) / r.s_diff;
    r.judged = true;
    return r;
}

const char* change_words(const retest_value& r, bool higher_is_better) {
    if (!r.judged) return r.pairs < fewest_retest_pairs ? "too few to judge" : "cannot be judged";
    if (std::fabs(r.rci) < reliable_change) return "no reliable change";
    // A rise is better only where higher is better: an index of -2.5 on a time reads "reliably
    // better".
    return (r.rci > 0) == higher_is_better ? "reliably better" : "reliably worse";
}
