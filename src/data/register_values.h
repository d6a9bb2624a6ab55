// The values of a stored visit as the register tool shows them.
#pragma once

#include <string>

#include "lab/person_record.h"
#include "lab/test_table.h"

// One setting of one test of a visit.
struct setting_values {
    bool discrimination;  // score and time; otherwise left and right times
    bool tested;          // not all zero
    int score;
    double time_s, left_s, right_s;
    const real6* stored_time;   // the stored reals (time, or left and right)
    const real6* stored_left;
    const real6* stored_right;
};

// Setting 1..3 of a test.
setting_values setting_of(const person_record& r, test_id test, int setting);

std::string utf8_text(const string25& s);  // a name or group as UTF-8
// A name or group typed as UTF-8 as Table stores it: code page 437, cut to
// the field's length, a..z upper-cased.
std::string stored_person_text(const std::string& utf8);
std::string date_text(const person_record& r);  // YYYY-MM-DD
std::string gender_text(uint8_t gender);       // male, female, or the number
std::string seconds_text(double seconds);      // three decimals
