// The export block of a visit.
#include "register/export.h"

#include <algorithm>
#include <string>

#include "platform.h"
#include "register/person_record.h"

namespace {

constexpr uint8_t dos_end_of_file = 26;
constexpr long end_mark_window = 128;  // bytes at the end looked at for the mark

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

std::string export_block(const person_record& p) {
    const std::string lines[] = {
        "Name : " + counted_text(p.name),
        "Group : " + counted_text(p.group),
        "Date : " + int_to_text(p.day) + "/" + int_to_text(p.month) + "/" + int_to_text(p.year),
        "Test, Setting 1, ,Setting 2, ,Setting 3",
        " ,Score/Time, Time/Time, Score/Time, Time/Time, Score/Time, Time/Time",
        "The ability of colour shades discrimination, " + discrimination_line(p.shade_results),
        "The ability of speed discrimination, " + discrimination_line(p.speed_results),
        "The ability of pitches of a tone discrimination , " + discrimination_line(p.pitch_results),
        "Colour RT, " + reaction_line(p.rt_colour_results),
        "Sound RT, " + reaction_line(p.rt_sound_results),
        "Colour-RT Colour, " + difference_line(p.shade_results, p.rt_colour_results),
        "Sound-RT Sound, " + difference_line(p.pitch_results, p.rt_sound_results),
        " , ",
    };
    std::string block;
    for (const auto& line : lines) block += line + "\r\n";
    return block;
}

// Cuts the file at the first end-of-file mark among its last 128 bytes;
// returns the length it then has.
long cut_end_mark(data_file& f, const char* place) {
    const long size = file_size_bytes(f, place);
    const long from = std::max(0L, size - end_mark_window);
    char tail[end_mark_window];
    file_seek_bytes(f, from, place);
    const size_t n = file_read_bytes(f, tail, static_cast<size_t>(size - from), place);
    const char* mark = std::find(tail, tail + n, static_cast<char>(dos_end_of_file));
    if (mark == tail + n) return size;
    const long length = from + (mark - tail);
    file_truncate_bytes(f, length, place);
    return length;
}

}  // namespace

void export_results() {
    const char* place = "export.txt (export_results)";
    data_file f;
    const int error = file_open_existing(f, export_file, 1, file_access::read_write);
    if (error == io_file_not_found) {
        file_rewrite(f, export_file, 1, place);
    } else if (error != 0) {
        runtime_error_report(error, place);  // an existing export is never recreated
    }
    file_seek_bytes(f, cut_end_mark(f, place), place);
    const std::string block = export_block(current_person);
    file_write_bytes(f, block.data(), block.size(), place);
    file_close(f, place);
}
