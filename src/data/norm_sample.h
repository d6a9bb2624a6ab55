// The samples a visit is compared with: each person once, by the first
// visit that has the value, visits stored twice left out; the lab's live
// register (all, the same group, the same gender and age band) or a frozen
// set that `pptb-data norms` wrote (norm_file.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lab/person_record.h"
#include "lab/test_table.h"

// Per test, setting (0..2) and measure (0: score or left, 1: time or
// right), the ascending values.
using norm_values = std::array<std::array<std::array<std::vector<double>, 2>, 3>, test_count>;
std::vector<double>& values_of(norm_values& v, test_id test, int setting, int which);
const std::vector<double>& values_of(const norm_values& v, test_id test, int setting, int which);

struct norm_sample {
    std::string name;         // the CSV's norm: all, group, gender_age, or a frozen set's name
    std::string description;  // in words, for the page
    std::string made;         // YYYY-MM-DD: the day the sample was taken (the page's print day when live)
    std::string version;      // the pptb version that took it
    size_t people = 0;        // the people with at least one value
    bool frozen = false;      // read from a norm set (norm_file.h)
    norm_values values;
};

// Whether `name` is a live sample's (all, group, gender_age), which a
// frozen set may not take.
bool live_sample_name(const std::string& name);

// Which visits a sample takes; empty or -1: any.
struct norm_filter {
    std::string group;       // as Table stores it
    int gender = -1;         // 1 male, 0 female (people.dat's byte)
    int age_low = -1, age_high = -1;
    std::string from, to;    // YYYY-MM-DD, both days included
    std::string left_out;    // a stored name whose visits are left out
};
bool passes(const norm_filter& f, const person_record& r);

// The records in order of visit (by date, then by place in the register),
// and per record its person: the first record of the same stored name at
// the same site. `site_of`: each record's site (records of several sites
// one after the other); empty: all of one site.
struct visit_index {
    std::vector<size_t> order, person;
};
visit_index index_visits(const std::vector<person_record>& records, const std::vector<size_t>& site_of = {});

// The sample of `filter`: of each person (the stored name), for each
// value, the first visit that passes the filter and has it; records that
// `repeated` (repeated_visits.h) names as stored twice are left out.
void take_sample(const std::vector<person_record>& records, const std::vector<long>& repeated,
                 const visit_index& index, const norm_filter& filter, norm_sample& sample);

// The stored visits of one site (a lab's people.dat, or one site's in a
// database): its records in the order of its register, and each record's
// visit id (empty: none; shorter than the records for those without).
struct site_visits {
    std::string site;
    std::vector<person_record> records;
    std::vector<std::string> ids;
};
// The sample of `filter` over every site's visits, as take_sample takes
// it from one register: a person is a stored name at one site (the same
// name at two sites is two people), and visits stored twice are those of
// repeated_visits within each site.
void take_sites_sample(const std::vector<site_visits>& sites, const norm_filter& filter, norm_sample& sample);

// The live samples of record k: all, group, gender_age, the person's own
// visits (by the stored name) left out; made on `today`.
std::vector<norm_sample> live_samples(const std::vector<person_record>& records, const std::vector<long>& repeated,
                                      const visit_index& index, size_t k, const std::string& today);
