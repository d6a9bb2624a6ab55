/*
 * Turns the raw fields of a stored visit into numbers and text for display, and typed text back
 * into the stored form. setting_of picks a test's score and time or its left and right times and
 * decides whether the setting was done at all; the other functions each format one field and share
 * no state.
 */
#include "data/register_values.h"

#include <cstdio>

#include "base/cp437.h"

setting_values setting_of(const person_record& r, test_id test, int setting) {
    // Zeroed first, so the fields of the other kind of test stay 0 and null.
    setting_values v{};
    const int s = setting - 1;
    v.discrimination = is_discrimination(test);
    if (v.discrimination) {
        const discrimination_result* results = choice_results_of(r, test);
        v.score = results[s].score;
        v.stored_time = &results[s].time;
        v.time_s = from_real6(results[s].time);
        // A score of 0 can be a real result, right and wrong answers balancing, so the time is
        // looked at too.
        v.tested = v.score != 0 || v.time_s != 0.0;
    } else {
        const reaction_time_result* results = hands_results_of(r, test);
        v.stored_left = &results[s].left_time;
        v.stored_right = &results[s].right_time;
        v.left_s = from_real6(results[s].left_time);
        v.right_s = from_real6(results[s].right_time);
        v.tested = v.left_s != 0.0 || v.right_s != 0.0;
    }
    return v;
}

// Control bytes, which a damaged record may hold, become their code page 437
// pictures (and 0 the replacement character), so no cell holds a control
// character.
std::string utf8_text(const string25& s) {
    std::string out;
    for (unsigned char b : counted_text(s)) {
        append_utf8(out, b == 0 ? char32_t(0xFFFD) : cp437_unicode[b]);
    }
    return out;
}

std::string date_text(const person_record& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(r.year), unsigned(r.month), unsigned(r.day));
    return text;
}

std::string gender_text(uint8_t gender) {
    if (gender == 1) return "male";
    if (gender == 0) return "female";
    return std::to_string(gender);
}

std::string seconds_text(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string stored_person_text(const std::string& utf8) {
    // Converted before the cut, so the limit counts stored bytes: é is two bytes in UTF-8 but one
    // here.
    std::string text = utf8_to_cp437(utf8);
    if (text.size() > size_t(person_text_max)) text.resize(size_t(person_text_max));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}
