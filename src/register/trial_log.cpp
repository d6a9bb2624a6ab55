// trials.csv: the rows of each trial as it ends.
#include "register/trial_log.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "lab/csv_text.h"
#include "lab/locked_append.h"
#include "lab/trial_columns.h"
#include "platform/platform.h"
#include "pptb_version.h"
#include "register/current_person.h"

namespace {

// Another station writes its rows in milliseconds; a longer wait would
// only hold up the visit.
constexpr unsigned lock_wait_ms = 30;

struct trial_log_state {
    std::string visit_start;    // ISO 8601 local time of the visit's OK; empty before one
    std::string problem;        // empty while the log is written
    bool visit_failed = false;  // a write of this visit failed: it writes no more rows
};
trial_log_state log_state;

std::string header() {
    std::vector<std::string> names(trial_columns, trial_columns + trial_column_count);
    return csv_row(names);
}

std::string number(int64_t value) { return std::to_string(value); }

// The cells before `test`: the visit and the person as they are now, before
// Table upper-cases name and group.
std::vector<std::string> visit_cells() {
    return {log_state.visit_start,
            cp437_to_utf8(counted_text(current_person.name)),
            cp437_to_utf8(counted_text(current_person.group)),
            number(current_person.age),
            current_person.gender == 1 ? "male" : "female"};
}

std::string row(const logged_trial& t, const char* response, const std::string& correct, int32_t count,
                uint64_t seen_us) {
    std::vector<std::string> cells = visit_cells();
    const test_facts& test = facts_of(t.test);
    const uint64_t onset_to_seen = seen_us >= t.onset_us ? seen_us - t.onset_us : 0;
    for (const std::string& cell : {std::string(test.log_name), number(t.setting), number(t.trial),
                                    t.stimulus > 0 ? number(t.stimulus) : std::string(), t.stimulus_value,
                                    std::string(response), correct, number(count), std::string(test.unit->log_name),
                                    number(static_cast<int64_t>(onset_to_seen)), number(t.fore_period_ms),
                                    std::string(PPTB_VERSION)}) {
        cells.push_back(cell);
    }
    return csv_row(cells);
}

constexpr long torn_window = 65536;  // bytes at the end looked at for the last row's end

// The bytes of the file after its last whole row (which ends with LF; no
// cell holds a CR or LF), at most torn_window of them: `torn` is empty when
// the file ends with a whole row. False with the error number, or when no
// row end was found in the window of a larger file.
int torn_tail(data_file& f, long size, std::string& torn, bool& found) {
    torn.clear();
    found = true;
    const long from = size > torn_window ? size - torn_window : 0;
    std::string tail(static_cast<size_t>(size - from), '\0');
    size_t got = 0;
    int error = file_try_seek(f, from);
    if (error == 0) error = file_try_read(f, tail.data(), tail.size(), got);
    if (error != 0) return error;
    tail.resize(got);
    const size_t lf = tail.rfind('\n');
    if (lf == std::string::npos && from > 0) found = false;
    torn = lf == std::string::npos ? tail : tail.substr(lf + 1);
    return 0;
}

// Keeps the bytes of a torn row in a new file beside the log,
// trials-torn-YYYYMMDD-HHMMSS-XXXXXXXX.csv, flushed. 0 or the error number.
int keep_torn_bytes(const std::string& torn, std::string& name) {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    get_date(year, month, day, day_of_week);
    get_time(hour, minute, second, hundredths);
    char stem[64];
    std::snprintf(stem, sizeof stem, "trials-torn-%04u%02u%02u-%02u%02u%02u-", unsigned(year), unsigned(month),
                  unsigned(day), unsigned(hour), unsigned(minute), unsigned(second));
    data_file k;
    int error = file_create_unpredictable(k, stem, ".csv", 1, name);
    if (error != 0) return error;
    error = file_try_write(k, torn.data(), torn.size());
    if (error == 0) error = file_try_flush(k);
    const int close_error = file_try_close(k);
    if (error == 0) error = close_error;
    if (error == 0) error = file_flush_directory(name.c_str());
    if (error != 0) file_remove(name.c_str());
    return error;
}

// The only place that writes the file: the rows in one write at its end
// (after the header when the file is new or empty), under the lock that
// keeps two stations' rows apart, flushed. A failed write is cut back, so
// the log holds whole rows only. 0 or the I/O error number.
//
// A last row torn by a crash or a power loss (it may end inside a quoted
// cell) is cut off first and kept in a side file, so the new rows never run
// on from it; a row that lacks only its LF gets it. When the side file
// cannot be made, the torn row is ended where it is (its quote closed).
int append_to_file(const std::string& rows) {
    locked_append a;
    int error = append_begin(a, trial_log_file, 1, lock_wait_ms);
    std::string mend;  // what ends a torn row that stays
    if (error == 0 && a.size > 0) {
        std::string torn, kept;
        bool found = true;
        error = torn_tail(a.file, a.size, torn, found);
        if (error == 0 && !torn.empty() && torn.back() == '\r') {  // whole but for its LF
            mend = "\n";
        } else if (error == 0 && !torn.empty()) {
            if (found && keep_torn_bytes(torn, kept) == 0) {
                // Cut off; put back by append_write if the rows fail (the
                // side file then stays as a copy).
                a.at = a.size - static_cast<long>(torn.size());
                a.tail = torn;
            } else {
                const bool open_quote = std::count(torn.begin(), torn.end(), '"') % 2 == 1;
                mend = open_quote ? "\"\r\n" : "\r\n";
            }
        }
    }
    if (error == 0) {
        const std::string bytes = a.at == 0 ? header() + rows : mend + rows;
        error = append_write(a, bytes.data(), bytes.size());
    }
    const int close_error = append_close(a);
    return error != 0 ? error : close_error;
}

// What the test has drawn (the cleared screen) is shown first, so a slow
// write never holds a stimulus on the display, and the wait before the next
// trial runs from then: the write takes its time from that wait.
void append_rows(const std::string& rows) {
    flush_display();
    if (log_state.visit_failed) return;
    const int error = append_to_file(rows);
    if (error == 0) return;
    log_state.visit_failed = true;
    if (!log_state.problem.empty()) return;
    const char* refused = error == io_access_denied ? file_refusal() : nullptr;
    log_state.problem = refused != nullptr ? std::string(refused) + "; the tests go on without trials.csv"
                                           : "trials.csv cannot be written (I/O error " + number(error) +
                                                 "); the tests go on without it";
    console_write_line(log_state.problem);
}

}  // namespace

void trial_log_visit_started() {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0;
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    get_date(year, month, day, day_of_week);
    get_time(hour, minute, second, hundredths);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(year), unsigned(month), unsigned(day),
                  unsigned(hour), unsigned(minute), unsigned(second));
    log_state.visit_start = text;
    log_state.visit_failed = false;
}

void log_choice_trial(const logged_trial& t, uint8_t choice, bool correct, int32_t count, uint64_t seen_us) {
    append_rows(row(t, choice == 0 ? "right" : "left", correct ? "1" : "0", count, seen_us));
}

void log_hands_trial(const logged_trial& t, int32_t left_count, uint64_t left_seen_us, int32_t right_count,
                     uint64_t right_seen_us) {
    append_rows(row(t, "left", "", left_count, left_seen_us) + row(t, "right", "", right_count, right_seen_us));
}

std::string colour_levels(unsigned red, unsigned green, unsigned blue) {
    return number(red) + " " + number(green) + " " + number(blue);
}

const char* trial_log_problem() { return log_state.problem.empty() ? nullptr : log_state.problem.c_str(); }

void trial_log_reset() {
    log_state = {};
}
