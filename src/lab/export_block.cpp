// The export block of a visit and the end of export.txt.
#include "lab/export_block.h"

#include <algorithm>

#include <vector>

#include "base/convert.h"
#include "lab/result_cells.h"
#include "lab/test_table.h"

namespace {

std::string score_text(int score) { return int_to_text(score, 2); }
std::string time_text(double seconds) { return real_to_text(seconds, 6, 3); }

// The six values of one test, settings 1 to 3, each pair as first, second.
std::string six_values(const std::string (&first)[3], const std::string (&second)[3]) {
    // Pairs alternate by setting: first {a, b, c} and second {x, y, z} give "a, x, b, y, c, z".
    // The separator goes before settings 2 and 3 only, so the line has no comma at its end.
    std::string line;
    for (int s = 0; s < 3; ++s) {
        if (s > 0) line += ", ";
        line += first[s] + ", " + second[s];
    }
    return line;
}

std::string discrimination_line(const discrimination_result* results) {
    std::string scores[3], times[3];
    // Element s holds setting s + 1, the order in which six_values writes the columns.
    for (int s = 0; s < 3; ++s) {
        scores[s] = score_text(results[s].score);
        times[s] = time_text(from_real6(results[s].time));
    }
    return six_values(scores, times);
}

std::string reaction_line(const reaction_time_result* results) {
    std::string left[3], right[3];
    for (int s = 0; s < 3; ++s) {
        left[s] = time_text(from_real6(results[s].left_time));
        right[s] = time_text(from_real6(results[s].right_time));
    }
    return six_values(left, right);
}

// Decision time of a discrimination test minus the reaction times of the
// same kind of stimulus.
std::string difference_line(const discrimination_result* decisions, const reaction_time_result* reactions) {
    std::string left[3], right[3];
    for (int s = 0; s < 3; ++s) {
        // One decision time serves both hands: 0.9 s with reactions of 0.3 s left and 0.35 s right
        // gives 0.6 and 0.55. The subtraction is done in double and only its result becomes text.
        // A reaction slower than the decision gives a negative value, which is kept.
        const double decision = from_real6(decisions[s].time);
        left[s] = time_text(decision - from_real6(reactions[s].left_time));
        right[s] = time_text(decision - from_real6(reactions[s].right_time));
    }
    return six_values(left, right);
}

// export_block writes these texts and export_line_fits compares against them, so a changed text
// makes blocks already in a file stop fitting.
const char* const name_head = "Name : ";
const char* const group_head = "Group : ";
const char* const date_head = "Date : ";
const char* const test_line = "Test, Setting 1, ,Setting 2, ,Setting 3";
const char* const kind_line = " ,Score/Time, Time/Time, Score/Time, Time/Time, Score/Time, Time/Time";
const char* const last_line = " , ";

// With start position 0, rfind can match only at the beginning and does not search the rest of the
// text.
bool starts_with(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

// Five heading lines, a line per test and per difference, the last line.
static_assert(5 + test_count + std::size(result_differences) + 1 == export_block_lines);

}  // namespace

std::string export_block(const person_record& p) {
    // The order here is the line numbering that export_line_fits relies on: heads at 0 to 2, fixed
    // lines at 3 and 4.
    std::vector<std::string> lines = {
        name_head + counted_text(p.name),
        group_head + counted_text(p.group),
        date_head + int_to_text(p.day) + "/" + int_to_text(p.month) + "/" + int_to_text(p.year),
        test_line,
        kind_line,
    };
    for (const test_facts& f : test_table) {
        // A null pointer marks a test without choice results; its values are then taken as left
        // and right reaction times.
        const discrimination_result* choices = choice_results_of(p, f.test);
        lines.push_back(f.export_label + std::string(", ") +
                        (choices != nullptr ? discrimination_line(choices) : reaction_line(hands_results_of(p, f.test))));
    }
    // Both pointers are read without a null check, so each entry must pair a discrimination test
    // with a reaction-time test.
    for (const result_difference& d : result_differences) {
        lines.push_back(d.label + std::string(", ") +
                        difference_line(choice_results_of(p, d.choice), hands_results_of(p, d.reaction)));
    }
    lines.push_back(last_line);
    std::string block;
    for (const auto& line : lines) block += line + "\r\n";
    return block;
}

bool export_line_fits(size_t index, const std::string& text) {
    switch (index) {
    case 0: return starts_with(text, name_head);
    case 1: return starts_with(text, group_head);
    case 2: return starts_with(text, date_head);
    case 3: return text == test_line;
    case 4: return text == kind_line;
    case 12: return text == last_line;
    default: return index < static_cast<size_t>(export_block_lines);
    }
}

// A file of 1000 bytes gives 872; one of 100 bytes gives 0, so the window is then the whole file.
long end_mark_window_start(long size) { return std::max(0L, size - end_mark_window); }

long export_text_length(long window_start, const char* window, size_t n) {
    // Without a mark, find returns window + n, so the length reaches the window's end. With a
    // window from 872 and its first mark at offset 120, the text is 992 bytes long.
    return window_start + (std::find(window, window + n, dos_end_of_file) - window);
}
