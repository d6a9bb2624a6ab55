// pptb-data merge --into LAB FILE...: rescued visits (and registers) taken
// back into the lab's live people.dat under the stations' lock, each visit
// numbered as Table numbers it and listed in visits.csv as stored; rows
// that trials.csv could not take appended to it.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_set>

#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/register_values.h"
#include "data/repeated_visits.h"
#include "data/unsaved_trials.h"
#include "data/visit_list.h"
#include "data/visits_merge.h"
#include "lab/csv_text.h"
#include "lab/locked_append.h"
#include "lab/register_records.h"
#include "lab/torn_row.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

namespace {

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a lab's CSV log, open under its lock, ends with a whole row;
// false with the line to show when it cannot be read or its last row is
// torn (repair cuts it back).
bool log_end_whole(locked_append& a, const std::string& path, std::ostream& err) {
    torn_row torn;
    if (const int error = torn_row_of(a.file, a.size, torn_row_window, torn)) {
        err << "pptb-data: " << path << ": cannot be read: " << io_error_text(error) << "; nothing is merged\n";
        return false;
    }
    if (!torn.bytes.empty()) {
        err << "pptb-data: " << path << ": the last row has no line end (a write cut short); nothing is merged "
            << "(run pptb-data repair first)\n";
        return false;
    }
    return true;
}

// A failed lock or write, as a line.
void say_failed(std::ostream& err, const std::string& path, const locked_append& a, int error) {
    err << "pptb-data: " << path << ": "
        << (a.busy ? "another station holds its lock" : "cannot be written: " + new_file_error_text(error))
        << "; nothing is merged\n";
}

// The trial rows of trials-unsaved files that the log, open under its lock,
// does not hold yet, byte for byte, without their headers; false when a
// file is not such a log or the log cannot be read.
bool new_trial_rows(locked_append& log, const std::string& log_path, const std::vector<std::string>& names,
                    const std::vector<std::string>& files, std::string& rows, std::vector<size_t>& taken,
                    std::ostream& err) {
    const std::string header = csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count));
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].compare(0, header.size(), header) != 0) {
            err << "pptb-data: " << names[i] << ": not a trial log (its first line is not the header of "
                << trial_log_file << "); nothing is merged\n";
            return false;
        }
        if (!files[i].empty() && files[i].back() != '\n') {
            err << "pptb-data: " << names[i] << ": the last row has no line end; nothing is merged\n";
            return false;
        }
    }
    std::vector<std::vector<std::string_view>> fresh;
    if (const int error = rows_not_in_log(log.file, log.size, files, fresh)) {
        err << "pptb-data: " << log_path << ": cannot be read: " << io_error_text(error) << "; nothing is merged\n";
        return false;
    }
    for (const std::vector<std::string_view>& file : fresh) {
        for (const std::string_view row : file) rows += row;
        taken.push_back(file.size());
    }
    return true;
}

// A file as visits.csv names it: a name in the lab, or a path outside it.
std::string listed_name(const std::string& lab_dir, const std::string& file) {
    if (same_path(directory_of(file)) == same_path(lab_dir)) return std::filesystem::path(file).filename().string();
    return same_path(file);
}

std::string visits_text(size_t n) { return std::to_string(n) + (n == 1 ? " visit" : " visits"); }

}  // namespace

int merge_into(const std::string& lab_dir, const std::vector<std::string>& files, std::ostream& out,
               std::ostream& err) {
    const std::string people_path = lab_path(lab_dir, people_file);
    const std::string visits_path = lab_path(lab_dir, visit_log_file);
    const std::string trials_path = lab_path(lab_dir, trial_log_file);
    // The inputs, read whole before anything is written.
    std::vector<std::string> registers_given, logs_given;
    std::vector<std::vector<person_record>> given;
    std::vector<std::string> log_bytes;
    for (const std::string& path : files) {
        if (same_path(path) == same_path(people_path)) {
            err << "pptb-data: " << path << ": is the lab's own people.dat\n";
            return 2;
        }
        std::string bytes;
        if (!read_input(path, bytes, err)) return 2;
        if (ends_with(path, ".csv")) {
            logs_given.push_back(path);
            log_bytes.push_back(std::move(bytes));
            continue;
        }
        size_t left_over = 0;
        given.push_back(register_records(bytes, left_over));
        registers_given.push_back(path);
        if (left_over != 0) {
            err << "pptb-data: " << path << ": the last " << left_over
                << " bytes are not a whole record; nothing is merged (see pptb-data check)\n";
            return 2;
        }
    }

    // people.dat, then visits.csv, each under its lock (a station takes one
    // at a time, never both), held until the rows of the visits are written.
    locked_append people, visits;
    auto close_all = [&] {
        (void)append_close(visits);
        (void)append_close(people);
    };
    if (!registers_given.empty()) {
        if (const int error = append_begin(people, people_path.c_str(), person_record_bytes)) {
            say_failed(err, people_path, people, error);
            close_all();
            return 2;
        }
        if (const int error = append_begin(visits, visits_path.c_str(), 1)) {
            say_failed(err, visits_path, visits, error);
            close_all();
            return 2;
        }
    }
    // The lab's register is read whole (its records are compared with
    // the files'); of visits.csv only its end is looked at.
    std::vector<std::vector<person_record>> registers(1);
    registers.reserve(1 + given.size());  // `lab` stays where it is
    std::vector<person_record>& lab = registers[0];
    if (!registers_given.empty()) {
        std::string lab_bytes;
        if (!read_input(people_path, lab_bytes, err) || !log_end_whole(visits, visits_path, err)) {
            close_all();
            return 2;
        }
        size_t left_over = 0;
        lab = register_records(lab_bytes, left_over);
        if (left_over != 0) {
            err << "pptb-data: " << people_path << ": the last " << left_over
                << " bytes are not a whole record; nothing is merged (run pptb-data repair first)\n";
            close_all();
            return 2;
        }
    }
    // Each record's visit id: the lab's by its visits.csv, a rescued-visit
    // file's the visit rescued into it, another lab's register's by the list
    // beside it.
    std::vector<std::string> inputs{people_path};
    inputs.insert(inputs.end(), registers_given.begin(), registers_given.end());
    registers.insert(registers.end(), given.begin(), given.end());
    merge_visit_ids ids;
    std::string problem;
    if (!registers_given.empty() && !read_merge_visit_ids(inputs, registers, ids, problem)) {
        err << "pptb-data: " << problem << "; nothing is merged\n";
        close_all();
        return 2;
    }
    for (const std::string& w : ids.warnings) err << "pptb-data: " << w << "\n";
    ids.ids.resize(registers.size());  // none read when only trial logs are given
    ids.trial_rows.resize(registers.size());

    // Visits already there left out (by id, or without one by name, date
    // and results), each of the others numbered as Table numbers it.
    const std::vector<long> repeated = repeated_visits_of(registers, ids.ids);
    std::map<std::string, int> of_name;
    for (const person_record& r : lab) ++of_name[counted_text(r.name)];
    std::vector<person_record> added;
    std::string rows;
    std::vector<std::string> lines;
    size_t k = lab.size(), left_out = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        size_t taken = 0, there = 0;
        for (size_t j = 0; j < given[i].size(); ++j, ++k) {
            person_record r = given[i][j];
            if (repeated[k] >= 0) {
                ++there;
                err << "pptb-data: " << registers_given[i] << ": " << utf8_text(r.name) << ", " << date_text(r)
                    << (ids.ids[i + 1][j].empty() ? ": the same visit (name, date and results)" : ": the same visit (its id)")
                    << " is in people.dat already; left out\n";
                continue;
            }
            ++taken;
            r.visit_no = visit_number(++of_name[counted_text(r.name)]);
            added.push_back(r);
            const std::string& id = ids.ids[i + 1][j];
            if (id.empty()) continue;  // a visit without an id has no row in visits.csv
            std::vector<std::string> cells(visit_column_count);
            cells[visit_column_id] = id;
            cells[visit_column_event] = visit_stored;
            cells[visit_column_record] = std::to_string(lab.size() + added.size());
            cells[visit_column_visit_no] = std::to_string(r.visit_no);
            const long ended_with = ids.trial_rows[i + 1][j];  // as the visit's list ended it
            cells[visit_column_trial_rows] = std::to_string(ended_with < 0 ? 0 : ended_with);
            cells[visit_column_rescued_in] = listed_name(lab_dir, registers_given[i]);
            rows += csv_row(cells);
        }
        left_out += there;
        lines.push_back(registers_given[i] + ": " + visits_text(taken) + " taken into " + people_path +
                        (there == 0 ? "" : ", " + visits_text(there) + " there already left out"));
    }

    // The records in one append; then their rows in visits.csv, or, when
    // those cannot be written, people.dat cut back as it was.
    if (!added.empty()) {
        const std::string bytes = register_bytes(added);
        if (const int error = append_write(people, bytes.data(), bytes.size())) {
            say_failed(err, people_path, people, error);
            close_all();
            return 2;
        }
        if (!rows.empty()) {
            const std::string header =
                visits.size == 0 ? csv_row(std::vector<std::string>(visit_columns, visit_columns + visit_column_count))
                                   : std::string();
            visits.at = visits.size;
            const std::string text = header + rows;
            if (const int error = append_write(visits, text.data(), text.size())) {
                say_failed(err, visits_path, visits, error);
                // Cut back at the size it had: the records are the tail that a
                // failure of the cut puts back whole.
                people.at = people.size;
                people.tail = bytes;
                if (const int undo = append_write(people, bytes.data(), 0)) {
                    err << "pptb-data: " << people_path << ": the " << visits_text(added.size())
                        << " just added could not be taken out again (" << new_file_error_text(undo)
                        << "); they are there without their ids: run pptb-data check\n";
                }
                close_all();
                return 2;
            }
        }
    }
    close_all();

    // The trial rows that trials.csv could not take, under its own lock.
    size_t trial_rows = 0;
    if (!logs_given.empty()) {
        locked_append log;
        if (const int error = append_begin(log, trials_path.c_str(), 1)) {
            say_failed(err, trials_path, log, error);
            (void)append_close(log);
            for (const std::string& line : lines) out << line << "\n";
            return 2;
        }
        std::string new_rows;
        std::vector<size_t> taken;
        bool ok = log_end_whole(log, trials_path, err) &&
                  new_trial_rows(log, trials_path, logs_given, log_bytes, new_rows, taken, err);
        if (ok && !new_rows.empty()) {
            const std::string header =
                log.size == 0 ? csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count))
                                 : std::string();
            const std::string text = header + new_rows;
            log.at = log.size;
            if (const int error = append_write(log, text.data(), text.size())) {
                say_failed(err, trials_path, log, error);
                ok = false;
            }
        }
        (void)append_close(log);
        if (!ok) {
            for (const std::string& line : lines) out << line << "\n";
            return 2;
        }
        for (size_t i = 0; i < logs_given.size(); ++i) {
            trial_rows += taken[i];
            lines.push_back(logs_given[i] + ": " + std::to_string(taken[i]) + " trial rows taken into " + trials_path);
        }
    }
    for (const std::string& line : lines) out << line << "\n";
    out << people_path << ": " << visits_text(added.size()) << " added";
    if (left_out != 0) out << ", " << visits_text(left_out) << " there already left out";
    if (!logs_given.empty()) out << "; " << trials_path << ": " << trial_rows << " trial rows added";
    out << "\n";
    return 0;
}
