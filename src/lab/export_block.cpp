// The export block of a visit and the end of export.txt.
#include "lab/export_block.h"

#include <algorithm>

#include "base/convert.h"

namespace {

std::string score_text(int score) { return int_to_text(score, 2); }
std::string time_text(double seconds) { return real_to_text(seconds, 6, 3); }

// The six values of one test, settings 1 to 3, each pair as first, second.
std::string six_values(const std::string (&first)[3], const std::string (&second)[3]) {
    std::string line;
    for (int s = 0; s < 3; ++s) {
        if (s > 0) line += ", ";
        line += first[s] + ", " + second[s];
    }
    return line;
}

std::string discrimination_line(const discrimination_result (&results)[3]) {
    std::string scores[3], times[3];
    for (int s = 0; s < 3; ++s) {
        scores[s] = score_text(results[s].score);
        times[s] = time_text(from_real6(results[s].time));
    }
    return six_values(scores, times);
}

std::string reaction_line(const reaction_time_result (&results)[3]) {
    std::string left[3], right[3];
    for (int s = 0; s < 3; ++s) {
        left[s] = time_text(from_real6(results[s].left_time));
        right[s] = time_text(from_real6(results[s].right_time));
    }
    return six_values(left, right);
}

// Decision time of a discrimination test minus the reaction times of the
// same kind of stimulus.
std::string difference_line(const discrimination_result (&decisions)[3], const reaction_time_result (&reactions)[3]) {
    std::string left[3], right[3];
    for (int s = 0; s < 3; ++s) {
        const double decision = from_real6(decisions[s].time);
        left[s] = time_text(decision - from_real6(reactions[s].left_time));
        right[s] = time_text(decision - from_real6(reactions[s].right_time));
    }
    return six_values(left, right);
}

const char* const name_head = "Name : ";
const char* const group_head = "Group : ";
const char* const date_head = "Date : ";
const char* const test_line = "Test, Setting 1, ,Setting 2, ,Setting 3";
const char* const kind_line = " ,Score/Time, Time/Time, Score/Time, Time/Time, Score/Time, Time/Time";
const char* const last_line = " , ";

bool starts_with(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace

std::string export_block(const person_record& p) {
    const std::string lines[] = {
        name_head + counted_text(p.name),
        group_head + counted_text(p.group),
        date_head + int_to_text(p.day) + "/" + int_to_text(p.month) + "/" + int_to_text(p.year),
        test_line,
        kind_line,
        "The ability of colour shades discrimination, " + discrimination_line(p.shade_results),
        "The ability of speed discrimination, " + discrimination_line(p.speed_results),
        "The ability of pitches of a tone discrimination , " + discrimination_line(p.pitch_results),
        "Colour RT, " + reaction_line(p.rt_colour_results),
        "Sound RT, " + reaction_line(p.rt_sound_results),
        "Colour-RT Colour, " + difference_line(p.shade_results, p.rt_colour_results),
        "Sound-RT Sound, " + difference_line(p.pitch_results, p.rt_sound_results),
        last_line,
    };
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

long end_mark_window_start(long size) { return std::max(0L, size - end_mark_window); }

long export_text_length(long window_start, const char* window, size_t n) {
    return window_start + (std::find(window, window + n, dos_end_of_file) - window);
}
