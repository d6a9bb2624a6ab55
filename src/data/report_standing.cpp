#include "data/report_standing.h"

#include <cmath>

#include "data/percentile.h"
#include "data/register_values.h"

bool stored_value(const person_record& r, test_id test, int setting, int which, double& value) {
    const setting_values v = setting_of(r, test, setting);
    if (!v.tested) return false;
    if (v.discrimination) {
        value = which == 0 ? double(v.score) : v.time_s;
    } else {
        // A hand's 0.000 is a hand not timed.
        value = which == 0 ? v.left_s : v.right_s;
        return value != 0.0;
    }
    return true;
}

const char* value_name(test_id test, int which) {
    if (is_discrimination(test)) return which == 0 ? "score" : "time";
    return which == 0 ? "left" : "right";
}

int age_band(int age) { return age / 10; }

std::string age_band_text(int age) {
    const int band = age_band(age);
    return std::to_string(band * 10) + "-" + std::to_string(band * 10 + 9);
}

visit_standing standing_of(const std::vector<person_record>& records, size_t k, test_id test, int setting,
                           int which) {
    const person_record& me = records[k];
    double mine = 0.0;
    stored_value(me, test, setting, which, mine);
    std::vector<double> group, gender_age, all;
    const std::string my_group = counted_text(me.group);
    for (const person_record& r : records) {
        double value = 0.0;
        if (!stored_value(r, test, setting, which, value)) continue;
        all.push_back(value);
        if (counted_text(r.group) == my_group) group.push_back(value);
        if (r.gender == me.gender && age_band(r.age) == age_band(me.age)) gender_age.push_back(value);
    }
    auto of = [&](const std::vector<double>& values) { return standing{percentile_rank(values, mine), values.size()}; };
    return {of(group), of(gender_age), of(all)};
}

std::string standing_text(const standing& s) {
    const std::string n = "(N " + std::to_string(s.compared) + ")";
    if (s.compared < fewest_to_compare) return "too few to compare " + n;
    return std::to_string(int(std::lround(s.percentile))) + " " + n;
}
