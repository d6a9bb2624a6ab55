// trials.csv: the rows of each trial as it ends.
#include "register/trial_log.h"

#include <vector>

#include "lab/csv_text.h"
#include "lab/trial_columns.h"
#include "platform/platform.h"
#include "pptb_version.h"
#include "register/csv_log.h"
#include "register/people_file.h"
#include "register/visit_log.h"

namespace {

struct trial_log_state {
    std::string problem;  // empty while the log is written
    std::string kept;     // rows the log could not take yet, in order
    int kept_rows = 0;
};
trial_log_state log_state;

std::string header() {
    std::vector<std::string> names(trial_columns, trial_columns + trial_column_count);
    return csv_row(names);
}

std::string number(int64_t value) { return std::to_string(value); }

std::string row(const logged_trial& t, const char* response, const std::string& correct, int32_t count,
                uint64_t seen_us) {
    std::vector<std::string> cells = visit_person_cells();
    const test_facts& test = facts_of(t.test);
    const uint64_t onset_to_seen = seen_us >= t.onset_us ? seen_us - t.onset_us : 0;
    for (const std::string& cell : {std::string(test.log_name), number(t.setting), number(t.trial),
                                    t.stimulus > 0 ? number(t.stimulus) : std::string(), t.stimulus_value,
                                    std::string(response), correct, number(count), std::string(test.unit->log_name),
                                    number(static_cast<int64_t>(onset_to_seen)), number(t.fore_period_ms),
                                    std::string(PPTB_VERSION), visit_log_id()}) {
        cells.push_back(cell);
    }
    return csv_row(cells);
}

// Writes the rows kept so far (the new ones last) in one append; the first
// failure is reported. The error number of the write (0 when the rows are
// in the log, also when only its close failed).
int write_kept() {
    bool written = false;
    const int error = csv_log_append(trial_log_file, header(), log_state.kept, "trials", &written);
    if (written) {
        visit_log_rows_written(log_state.kept_rows);
        log_state.kept.clear();
        log_state.kept_rows = 0;
    }
    if (error != 0 && log_state.problem.empty()) {
        log_state.problem = csv_log_problem(trial_log_file, error);
        console_write_line(log_state.problem);
    }
    return written ? 0 : error;
}

// The rows of a trial, in one append with those kept before; rows the log
// cannot take are kept and go with the next trial's.
void append_rows(const std::string& rows, int count) {
    log_state.kept += rows;
    log_state.kept_rows += count;
    (void)write_kept();
}

// The kept rows in a file of their own, beside the log or else in the state
// directory; unlogged_trials says where.
void rescue_kept(int error) {
    unlogged_trials = {log_state.kept_rows, error, ""};
    const std::string bytes = header() + log_state.kept;
    std::string name, dir;
    int rescue_error = csv_log_keep_aside(bytes, "", "trials", "unsaved", name);
    if (rescue_error != 0 && rescue_state_dir_made(dir) == 0) {
        rescue_error = csv_log_keep_aside(bytes, dir + "/", "trials", "unsaved", name);
    }
    if (rescue_error == 0) unlogged_trials.saved_in = name;
    log_state.kept.clear();
    log_state.kept_rows = 0;
}

}  // namespace

unlogged_trials_record unlogged_trials;

void trial_log_visit_ends() {
    unlogged_trials = unlogged_trials_record{};
    if (log_state.kept_rows == 0) return;
    const int error = write_kept();
    if (error != 0) rescue_kept(error);
}

void trial_log_visit_started() {
    trial_log_visit_ends();  // rows of a visit that never came to Table
    visit_log_begin();
}

// What the test has drawn (the cleared screen) is shown first, so a slow
// write never holds a stimulus on the display, and the wait before the next
// trial runs from then: the write takes its time from that wait. So does the
// row of visits.csv of a visit begun without the Person screen's OK, written
// with its first trial's rows.
void log_choice_trial(const logged_trial& t, uint8_t choice, bool correct, int32_t count, uint64_t seen_us) {
    flush_display();
    append_rows(row(t, choice == 0 ? "right" : "left", correct ? "1" : "0", count, seen_us), 1);
}

void log_hands_trial(const logged_trial& t, int32_t left_count, uint64_t left_seen_us, int32_t right_count,
                     uint64_t right_seen_us) {
    flush_display();
    append_rows(row(t, "left", "", left_count, left_seen_us) + row(t, "right", "", right_count, right_seen_us), 2);
}

std::string colour_levels(unsigned red, unsigned green, unsigned blue) {
    return number(red) + " " + number(green) + " " + number(blue);
}

const char* trial_log_problem() { return log_state.problem.empty() ? nullptr : log_state.problem.c_str(); }

void trial_log_reset() {
    log_state = {};
    unlogged_trials = unlogged_trials_record{};
    visit_log_reset();
}
