#include "data/report_retest.h"

#include <cmath>

#include "data/percentile.h"
#include "data/report_standing.h"
#include "lab/counted_string.h"

std::vector<size_t> visits_up_to(const std::vector<person_record>& records, const std::vector<long>& repeated,
                                 size_t k) {
    const std::string name = counted_text(records[k].name);
    std::vector<size_t> visits;
    for (size_t j : visit_order(records)) {
        if (j == k) break;
        if (j < repeated.size() && repeated[j] >= 0) continue;
        if (counted_text(records[j].name) == name) visits.push_back(j);
    }
    visits.push_back(k);
    return visits;
}

retest_pairs lab_retest_pairs(const std::vector<person_record>& records, const std::vector<long>& repeated,
                              const std::string& left_out) {
    const std::vector<size_t> person = person_of(records);
    // Per person and value: 0 none yet, 1 the first seen, 2 done; the first value.
    std::vector<std::array<uint8_t, test_count * 3 * 2>> seen(records.size());
    std::vector<std::array<double, test_count * 3 * 2>> first(records.size());
    retest_pairs out;
    for (size_t k : visit_order(records)) {
        if (k < repeated.size() && repeated[k] >= 0) continue;
        const person_record& r = records[k];
        if (counted_text(r.name) == left_out) continue;
        const size_t who = person[k];
        for (const test_facts& f : test_table) {
            for (int s = 1; s <= 3; ++s) {
                for (int which = 0; which < 2; ++which) {
                    double value = 0;
                    if (!stored_value(r, f.test, s, which, value)) continue;
                    const size_t at = (test_index(f.test) * 3 + size_t(s - 1)) * 2 + size_t(which);
                    if (seen[who][at] == 0) {
                        first[who][at] = value;
                        seen[who][at] = 1;
                    } else if (seen[who][at] == 1) {
                        out.pairs[test_index(f.test)][size_t(s - 1)][size_t(which)].push_back({first[who][at], value});
                        seen[who][at] = 2;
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
    if (!(ma.sd > 0) || !(mb.sd > 0)) return r;
    double cov = 0;
    for (size_t i = 0; i < a.size(); ++i) cov += (a[i] - ma.mean) * (b[i] - mb.mean);
    cov /= double(a.size() - 1);
    r.reliability = cov / (ma.sd * mb.sd);
    r.s_diff = std::sqrt(2.0) * ma.sd * std::sqrt(std::max(0.0, 1.0 - r.reliability));
    if (!(r.s_diff > 0)) return r;
    r.rci = (now - before) / r.s_diff;
    r.judged = true;
    return r;
}

const char* change_words(const retest_value& r, bool higher_is_better) {
    if (!r.judged) return r.pairs < fewest_retest_pairs ? "too few to judge" : "cannot be judged";
    if (std::fabs(r.rci) < reliable_change) return "no reliable change";
    return (r.rci > 0) == higher_is_better ? "reliably better" : "reliably worse";
}
