/*
 * Turns the numbers of a person record into the text cells of the results table. results_of walks
 * the three settings, filling the test rows through the test table and then the difference rows,
 * which are worked out from the stored times and not from finished cells.
 */
#include "lab/result_cells.h"

#include "base/convert.h"

namespace {

std::string fixed_3(double seconds) { return real_to_text(seconds, 3, 3); }

}  // namespace

std::string score_cell(int16_t score) { return score == 0 ? "-" : int_to_text(score, 3); }

std::string time_cell(double seconds) { return seconds == 0.0 ? "-" : fixed_3(seconds); }

// The sign is read from the finished text: 0.500 less 0.700 starts with a minus and becomes a
// dash, while equal times still print as a number, unlike 0.0 in time_cell.
std::string difference_cell(double seconds) {
    const std::string text = fixed_3(seconds);
    return text[0] == '-' ? "-" : text;
}

const char* result_row_label(int row) {
    // Row 5 is the first difference, result_differences[0]; rows outside 0 to 6 are not checked
    // for.
    return row < test_count ? test_table[row].row_label : result_differences[row - test_count].label;
}

bool result_row_is_reaction(int row) {
    return row < test_count && test_table[row].kind == test_kind::reaction_time;
}

result_cells results_of(const person_record& p) {
    result_cells cells;
    for (size_t s = 0; s < 3; ++s) {
        for (const test_facts& f : test_table) {
            std::array<std::string, 6>& row = cells[test_index(f.test)];
            if (const discrimination_result* d = choice_results_of(p, f.test)) {
                row[2 * s] = score_cell(d[s].score);
                row[2 * s + 1] = time_cell(from_real6(d[s].time));
            } else {
                const reaction_time_result* r = hands_results_of(p, f.test);
                row[2 * s] = time_cell(from_real6(r[s].left_time));
                row[2 * s + 1] = time_cell(from_real6(r[s].right_time));
            }
        }
        for (size_t k = 0; k < std::size(result_differences); ++k) {
            const result_difference& d = result_differences[k];
            // Indexed without a null test, so each entry of result_differences must pair a
            // discrimination test with a reaction-time test.
            const double choice = from_real6(choice_results_of(p, d.choice)[s].time);
            const reaction_time_result* r = hands_results_of(p, d.reaction);
            cells[size_t(test_count) + k][2 * s] = difference_cell(choice - from_real6(r[s].left_time));
            cells[size_t(test_count) + k][2 * s + 1] = difference_cell(choice - from_real6(r[s].right_time));
        }
    }
    return cells;
}
