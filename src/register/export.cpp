// The export block of a visit.
#include "register/export.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"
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

// The end of export.txt before a block: where a DOS end-of-file mark among
// its last 128 bytes starts (or the file's length), and the bytes from there
// on, to put back when the block fails.
struct file_end {
    long size = 0;  // the file's length before the block
    long length = 0;
    std::string tail;
};

int find_end(data_file& f, file_end& end) {
    long size = 0;
    if (const int error = file_try_size(f, size)) return error;
    end.size = size;
    const long from = std::max(0L, size - end_mark_window);
    char tail[end_mark_window];
    size_t n = 0;
    if (const int error = file_try_seek(f, from)) return error;
    if (const int error = file_try_read(f, tail, static_cast<size_t>(size - from), n)) return error;
    const char* mark = std::find(tail, tail + n, static_cast<char>(dos_end_of_file));
    end.length = from + (mark - tail);
    end.tail.assign(mark, static_cast<size_t>(tail + n - mark));
    return 0;
}

// Leaves export.txt as it was before the block.
void put_back(data_file& f, const file_end& end) {
    int error = file_try_truncate(f, end.length);
    if (error == 0 && !end.tail.empty() && file_try_seek(f, end.length) == 0) {
        file_try_write(f, end.tail.data(), end.tail.size(), error);
    }
}

[[noreturn]] void export_failed(data_file& f, int error, const char* place) {
    file_try_close(f);
    runtime_error_report(error, place);
}

}  // namespace

// Under the lock, so blocks of two stations never mix. A failure at any
// step leaves export.txt as it was and then reports.
void export_results() {
    const char* place = "export.txt (export_results)";
    data_file f;
    int error = file_open_or_create(f, export_file, 1);  // an existing export is never cut
    if (error != 0) runtime_error_report(error, place);
    file_end end;
    error = file_lock(f);
    if (error == 0) error = find_end(f, end);
    if (error != 0) export_failed(f, error, place);

    const std::string block = export_block(current_person);
    if (!end.tail.empty()) error = file_try_truncate(f, end.length);  // the end mark goes
    if (error == 0) error = file_try_seek(f, end.length);
    if (error == 0) file_try_write(f, block.data(), block.size(), error);
    if (error == 0) error = file_try_flush(f);
    if (error == 0 && end.size == 0) error = file_flush_directory(export_file);  // a new file's name
    if (error != 0) {
        put_back(f, end);
        export_failed(f, error, place);
    }
    if (const int close_error = file_try_close(f)) runtime_error_report(close_error, place);
}
