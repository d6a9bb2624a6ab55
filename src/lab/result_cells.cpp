#include "lab/result_cells.h"

#include "base/convert.h"

namespace {

std::string fixed_3(double seconds) { return real_to_text(seconds, 3, 3); }

}  // namespace

std::string score_cell(int16_t score) { return score == 0 ? "-" : int_to_text(score, 3); }

std::string time_cell(double seconds) { return seconds == 0.0 ? "-" : fixed_3(seconds); }

std::string difference_cell(double seconds) {
    const std::string text = fixed_3(seconds);
    return text[0] == '-' ? "-" : text;
}

result_cells results_of(const person_record& p) {
    result_cells cells;
    const discrimination_result* discrimination[3] = {p.shade_results, p.speed_results, p.pitch_results};
    const reaction_time_result* reaction[2] = {p.rt_colour_results, p.rt_sound_results};
    for (size_t s = 0; s < 3; ++s) {
        for (size_t row = 0; row < 3; ++row) {
            cells[row][2 * s] = score_cell(discrimination[row][s].score);
            cells[row][2 * s + 1] = time_cell(from_real6(discrimination[row][s].time));
        }
        for (size_t k = 0; k < 2; ++k) {
            cells[3 + k][2 * s] = time_cell(from_real6(reaction[k][s].left_time));
            cells[3 + k][2 * s + 1] = time_cell(from_real6(reaction[k][s].right_time));
            // Shade against RT colour, pitch against RT sound.
            const double choice = from_real6(discrimination[2 * k][s].time);
            cells[5 + k][2 * s] = difference_cell(choice - from_real6(reaction[k][s].left_time));
            cells[5 + k][2 * s + 1] = difference_cell(choice - from_real6(reaction[k][s].right_time));
        }
    }
    return cells;
}
