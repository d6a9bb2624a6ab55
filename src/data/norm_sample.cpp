/*
 * Picks out of stored visits the values a person's results are compared with. The records are
 * first indexed by date and by person; the sampling then walks that order, drops repeated and
 * filtered visits and keeps a person's first value for each test, setting and measure. Several
 * sites are joined into one run of records before that same walk, and the live samples are three
 * walks with different filters around one record.
 */
#include "data/norm_sample.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "data/register_values.h"
#include "data/repeated_visits.h"
#include "data/report_standing.h"
#include "lab/counted_string.h"
#include "pptb_version.h"

// Settings count from 1 for callers and from 0 in the array, so setting must be 1 to 3 and which 0
// or 1.
std::vector<double>& values_of(norm_values& v, test_id test, int setting, int which) {
    return v[test_index(test)][size_t(setting - 1)][size_t(which)];
}
const std::vector<double>& values_of(const norm_values& v, test_id test, int setting, int which) {
    return v[test_index(test)][size_t(setting - 1)][size_t(which)];
}

bool live_sample_name(const std::string& name) { return name == "all" || name == "group" || name == "gender_age"; }

bool passes(const norm_filter& f, const person_record& r) {
    if (!f.group.empty() && counted_text(r.group) != f.group) return false;
    if (f.gender >= 0 && r.gender != f.gender) return false;
    // age_low alone switches this test on, so a filter that sets it must set age_high as well;
    // both ends are included.
    if (f.age_low >= 0 && (r.age < f.age_low || r.age > f.age_high)) return false;
    if (!f.from.empty() || !f.to.empty()) {
        const std::string day = date_text(r);
        // Plain text comparison follows the calendar only because both sides have the form
        // YYYY-MM-DD, year first and padded with zeros.
        if (!f.from.empty() && day < f.from) return false;
        if (!f.to.empty() && day > f.to) return false;
    }
    return f.left_out.empty() || counted_text(r.name) != f.left_out;
}

visit_index index_visits(const std::vector<person_record>& records, const std::vector<size_t>& site_of) {
    std::vector<std::string> days(records.size());
    for (size_t k = 0; k < records.size(); ++k) days[k] = date_text(records[k]);
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so visits of the same day keep their order in the register. Days 2024-03-02,
    // 2024-01-05, 2024-02-01 for records 0, 1, 2 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&days](size_t a, size_t b) { return days[a] < days[b]; });
    // Per site, the first record of each stored name.
    std::vector<std::unordered_map<std::string, size_t>> first(1);
    std::vector<size_t> person(records.size());
    for (size_t k = 0; k < records.size(); ++k) {
        const size_t site = k < site_of.size() ? site_of[k] : 0;
        if (site >= first.size()) first.resize(site + 1);
        // emplace leaves an existing entry alone and returns it, so a later record of the name
        // gets the index of the first. Names A, B, A at one site give persons 0, 1, 0, whatever
        // their dates.
        person[k] = first[site].emplace(counted_text(records[k].name), k).first->second;
    }
    return {std::move(order), std::move(person)};
}

void take_sample(const std::vector<person_record>& records, const std::vector<long>& repeated,
                 const visit_index& index, const norm_filter& filter, norm_sample& sample) {
    const std::vector<size_t>& person = index.person;
    // Per value, whether the person has given it already.
    std::vector<std::array<bool, test_count * 3 * 2>> given;
    std::vector<uint8_t> counted(records.size(), 0);
    given.resize(records.size());
    sample.values = {};
    sample.people = 0;
    for (size_t k : index.order) {
        if (k < repeated.size() && repeated[k] >= 0) continue;
        const person_record& r = records[k];
        // Comes before anything is marked as given, so a visit the filter refuses doesn't use up
        // the person's turn: a later visit that passes can still supply the value.
        if (!passes(filter, r)) continue;
        const size_t who = person[k];
        for (const test_facts& f : test_table) {
            for (int s = 1; s <= 3; ++s) {
                for (int which = 0; which < 2; ++which) {
                    double value = 0;
                    if (!stored_value(r, f.test, s, which, value)) continue;
                    // Six flags per test: setting 3 with the second measure of test index 0 is (0
                    // * 3 + 2) * 2 + 1 = 5, and test index 1 starts at 6.
                    bool& done = given[who][(test_index(f.test) * 3 + size_t(s - 1)) * 2 + size_t(which)];
                    if (done) continue;
                    done = true;
                    values_of(sample.values, f.test, s, which).push_back(value);
                    if (!counted[who]) ++sample.people;
                    counted[who] = 1;
                }
            }
        }
    }
    // The values were gathered by date, but parse_norm_file accepts a list only in ascending
    // order.
    for (auto& test : sample.values) {
        for (auto& setting : test) {
            for (auto& values : setting) std::sort(values.begin(), values.end());
        }
    }
}

void take_sites_sample(const std::vector<site_visits>& sites, const norm_filter& filter, norm_sample& sample) {
    if (sites.size() == 1) {
        const site_visits& s = sites[0];
        take_sample(s.records, repeated_visits(s.records, s.ids), index_visits(s.records), filter, sample);
        return;
    }
    std::vector<person_record> records;
    std::vector<long> repeated;
    std::vector<size_t> site_of;
    for (size_t i = 0; i < sites.size(); ++i) {
        const long base = long(records.size());
        for (const long first : repeated_visits(sites[i].records, sites[i].ids)) {
            // Indexes within a site are moved to the joined records: after a first site of 3
            // records, a 1 from the second becomes 4. Negative entries mean "not repeated" and
            // stay as they are.
            repeated.push_back(first < 0 ? first : base + first);
        }
        records.insert(records.end(), sites[i].records.begin(), sites[i].records.end());
        site_of.resize(records.size(), i);
    }
    take_sample(records, repeated, index_visits(records, site_of), filter, sample);
}

std::vector<norm_sample> live_samples(const std::vector<person_record>& records, const std::vector<long>& repeated,
                                      const visit_index& index, size_t k, const std::string& today) {
    const person_record& me = records[k];
    norm_filter all;
    // Set before the other two filters are copied from this one, so all three leave the person
    // out.
    all.left_out = counted_text(me.name);
    norm_filter group = all;
    group.group = counted_text(me.group);
    norm_filter gender_age = all;
    gender_age.gender = me.gender;
    // Band 2 gives the ages 20 to 29.
    gender_age.age_low = age_band(me.age) * 10;
    gender_age.age_high = gender_age.age_low + 9;
    std::vector<norm_sample> samples(3);
    const norm_filter* filters[3] = {&all, &group, &gender_age};
    const char* names[3] = {"all", "group", "gender_age"};
    for (size_t i = 0; i < 3; ++i) {
        take_sample(records, repeated, index, *filters[i], samples[i]);
        samples[i].name = names[i];
        samples[i].made = today;
        samples[i].version = PPTB_VERSION;
    }
    // The descriptions quote the number of people, which is known only after take_sample has run.
    const std::string people = " people of the lab's register, this person left out, each by the first visit";
    samples[0].description = std::to_string(samples[0].people) + people;
    samples[1].description = std::to_string(samples[1].people) + people + " of group " + utf8_text(me.group);
    samples[2].description = std::to_string(samples[2].people) + people + " as a " + gender_text(me.gender) +
                             " of " + age_band_text(me.age);
    return samples;
}
