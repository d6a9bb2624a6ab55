/*
 * Judges single answers and, at the end of a setting, turns the sums over its trials into mean
 * times, shows them and stores them in current_person. The tests add up points and counts
 * themselves and call the matching end function once per completed setting.
 * battery.current_setting must still be that setting, 1 to 3, because it picks the entry written.
 */
#include "battery/test_results.h"

#include "battery/trial_frame.h"
#include "platform/platform.h"
#include "lab/real6.h"
#include "lab/setting_mean.h"

// Choice 2, no answer, is wrong for every stimulus.
bool answer_is_right(int stimulus, uint8_t choice) {
    return (stimulus == 2 && choice == 0) || (stimulus != 2 && choice == 1);
}

int32_t answer_points(int stimulus, uint8_t choice) { return answer_is_right(stimulus, choice) ? 1 : -1; }

std::string score_line(int32_t score) { return "Score: " + int_to_text(score, 2); }
std::string time_line(double seconds) { return "Time:" + real_to_text(seconds, 6, 3); }
std::string time_left_line(double seconds) { return "Time left: " + real_to_text(seconds, 6, 3); }
std::string time_right_line(double seconds) { return "Time right: " + real_to_text(seconds, 6, 3); }

static void show_results(const std::string& first, const std::string& second) {
    out_text_xy(100, 100, first);
    out_text_xy(100, 120, second);
}

void end_discrimination_setting(test_id test, int32_t score, int32_t total) {
    // The divisor comes from the test's table row, so hundredths and milliseconds share this code.
    double time = setting_mean_seconds(total, facts_of(test).unit->per_second);
    show_results(score_line(score), time_line(time));
    // A reference: the assignments below write into current_person itself. Setting 1 is element 0.
    discrimination_result& r = choice_results_of(current_person, test)[battery.current_setting - 1];
    r.score = static_cast<int16_t>(score);
    r.time = to_real6(time);
}

void end_reaction_setting(test_id test, int32_t left_total, int32_t right_total) {
    const double units_per_second = facts_of(test).unit->per_second;
    double left = setting_mean_seconds(left_total, units_per_second);
    double right = setting_mean_seconds(right_total, units_per_second);
    show_results(time_left_line(left), time_right_line(right));
    reaction_time_result& r = hands_results_of(current_person, test)[battery.current_setting - 1];
    r.left_time = to_real6(left);
    r.right_time = to_real6(right);
}
