// A lab for the report's tests: a visit of all five tests whose trials are
// logged as the tests log them (with one very slow and one very fast
// answer), stored with the means those trials give, among other visits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "lab/person_record.h"
#include "lab/real6.h"
#include "lab/counted_string.h"
#include "lab/setting_mean.h"
#include "register/current_person.h"
#include "register/trial_log.h"
#include "register/visit_log.h"

namespace report_fixture {

// A visit of 2026 with only RT colour setting 1 timed: the left hand
// `left`, the right 0.500 (the same for all: no spread).
inline person_record timed(const char* name, const char* group, uint8_t gender, uint8_t age, double left, int month = 5,
                    int day = 1) {
    person_record r{};
    set_counted_text(r.name, name);
    set_counted_text(r.group, group);
    r.gender = gender;
    r.age = age;
    r.year = 2026;
    r.month = uint16_t(month);
    r.day = uint16_t(day);
    r.rt_colour_results[0] = {to_real6(left), to_real6(0.5)};
    return r;
}

// The counts of the full visit: test 0..4 (shade, speed, pitch, rt_colour,
// rt_sound), setting 1..3, trial 1..12, hand 0 left / 1 right (the
// discrimination tests use hand 0).
inline int32_t count_of(int test, int s, int t, int hand) {
    switch (test) {
    case 0: return 450 + 20 * s + (t * 37 % 90);
    case 1: return 60 + 5 * s + (t * 13 % 20);  // hundredths
    case 2: return 520 + 15 * s + (t * 53 % 120);
    case 3:
        if (s == 1 && t == 5 && hand == 0) return 8500;  // looked away
        if (s == 2 && t == 3 && hand == 1) return 80;    // pressed before the light
        return hand == 0 ? 260 + 10 * s + (t * 29 % 60) : 275 + 10 * s + (t * 31 % 60);
    default: return hand == 0 ? 210 + 10 * s + (t * 23 % 50) : 220 + 10 * s + (t * 19 % 50);
    }
}
// The wrong answers of the discrimination tests.
inline bool wrong(int test, int s, int t) {
    return (test == 0 && s == 1 && (t == 4 || t == 9)) || (test == 0 && s == 2 && t == 7) ||
           (test == 1 && s == 2 && t == 2) || (test == 2 && s == 3 && t == 11);
}

// Logs the full visit on the running simulated machine (the visit begins
// now) and returns its record as Table stores it, as record `record_no` of
// people.dat (visits.csv says so).
inline person_record log_full_visit(long record_no = 1, int16_t visit_no = 1) {
    set_counted_text(current_person.name, "Ann-Marie O'Neil");
    set_counted_text(current_person.group, "sport");
    current_person.age = 34;
    current_person.gender = 0;
    trial_log_visit_started();
    const test_id tests[5] = {test_id::shades, test_id::speed, test_id::pitch, test_id::colour_reaction,
                              test_id::sound_reaction};
    person_record r{};
    set_counted_text(r.name, "ANN-MARIE O'NEIL");
    set_counted_text(r.group, "SPORT");
    r.age = 34;
    r.gender = 0;
    r.year = 2026;
    r.month = 12;
    r.day = 22;
    r.visit_no = visit_no;
    for (int test = 0; test < 5; ++test) {
        for (int s = 1; s <= 3; ++s) {
            int32_t sum[2] = {0, 0};
            int score = 0;
            for (int t = 1; t <= 12; ++t) {
                if (test <= 2) {
                    const int stimulus = 1 + t % 4;
                    const bool right_key = (stimulus == 2) != wrong(test, s, t);
                    const bool correct = !wrong(test, s, t);
                    log_choice_trial({tests[test], s, t, stimulus, test == 1 ? "20" : "63 0 0", 800, 0},
                                     right_key ? 0 : 1, correct, count_of(test, s, t, 0), 1000);
                    sum[0] += count_of(test, s, t, 0);
                    score += correct ? 1 : -1;
                } else {
                    log_hands_trial({tests[test], s, t, 0, test == 3 ? "63 0 0" : "1000", 900, 0},
                                    count_of(test, s, t, 0), 1000, count_of(test, s, t, 1), 1000);
                    sum[0] += count_of(test, s, t, 0);
                    sum[1] += count_of(test, s, t, 1);
                }
            }
            const double units = test == 1 ? 100.0 : 1000.0;
            const int i = s - 1;
            discrimination_result* d = test == 0 ? r.shade_results : test == 1 ? r.speed_results : r.pitch_results;
            reaction_time_result* rt = test == 3 ? r.rt_colour_results : r.rt_sound_results;
            if (test <= 2) {
                d[i] = {int16_t(score), to_real6(setting_mean_seconds(sum[0], units))};
            } else {
                rt[i] = {to_real6(setting_mean_seconds(sum[0], 1000.0)), to_real6(setting_mean_seconds(sum[1], 1000.0))};
            }
        }
    }
    visit_log_stored(record_no, visit_no);
    return r;
}

// Other visits of the lab, without trial rows: two groups, both genders,
// ages 20 to 49, every setting of the colour and sound RT tests and the
// first shade setting.
inline std::vector<person_record> other_visits(int n = 30) {
    std::vector<person_record> records;
    for (int k = 0; k < n; ++k) {
        person_record r{};
        set_counted_text(r.name, "PERSON " + std::to_string(k + 1));
        set_counted_text(r.group, k % 3 == 0 ? "PSYCH" : "SPORT");
        r.age = uint8_t(20 + (k * 7) % 30);
        r.gender = uint8_t(k % 2);
        r.year = 2026;
        r.month = uint16_t(9 + k % 4);
        r.day = uint16_t(1 + k % 28);
        r.visit_no = 1;
        r.shade_results[0] = {int16_t(k % 13 - 2), to_real6(0.4 + 0.01 * (k % 17))};
        for (int s = 0; s < 3; ++s) {
            r.rt_colour_results[s] = {to_real6(0.25 + 0.005 * ((k * 11 + s) % 19)),
                                      to_real6(0.26 + 0.005 * ((k * 7 + s) % 19))};
            r.rt_sound_results[s] = {to_real6(0.2 + 0.004 * ((k * 5 + s) % 23)),
                                     to_real6(0.21 + 0.004 * ((k * 3 + s) % 23))};
        }
        records.push_back(r);
    }
    return records;
}

}  // namespace report_fixture
