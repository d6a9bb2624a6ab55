// pptb-data trials: each trial of trials.csv joined to the stored visit it
// belongs to.
//
// The trials of one visit share visit_start, name, group, age and gender.
// A visit belongs to the first record not yet taken that has the same
// person (name and group upper-cased as Table stores them), the date of
// visit_start, and exactly the results that the visit's trials give: every
// setting whose twelve trials are in the log has the stored score and mean,
// and every stored setting has its trials in the log. So two visits of one
// person on one day go to their own records, and a visit that never reached
// Table (the program was killed) keeps an empty record.
#include <array>
#include <cstring>
#include <map>

#include "data/csv_read.h"
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/register_values.h"
#include "lab/cp437.h"
#include "lab/csv_text.h"
#include "lab/register_records.h"
#include "lab/trial_columns.h"

namespace {

bool to_int(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 18) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

int test_index(const std::string& name) {
    for (int i = 0; i < logged_test_count; ++i) {
        if (name == logged_tests[i]) return i;
    }
    return -1;
}

// One usable row of the log.
struct trial_row {
    int test, setting, trial;
    bool left;     // the answer or hand
    int points;    // +1 right, -1 wrong (discrimination tests)
    long long count;
    bool hundredths;
};

// The runs of one setting of one test within a visit: the last complete one
// counts.
struct setting_runs {
    std::vector<trial_row> current;
    std::vector<trial_row> complete;
};

bool complete_run(const std::vector<trial_row>& run, bool discrimination) {
    const size_t per_trial = discrimination ? 1 : 2;
    if (run.size() != 12 * per_trial) return false;
    for (size_t i = 0; i < run.size(); ++i) {
        if (run[i].trial != int(i / per_trial) + 1) return false;
        if (!discrimination && run[i].left != (i % 2 == 0)) return false;
    }
    return true;
}

struct visit_trials {
    std::vector<std::string> identity;  // visit_start, name, group, age, gender
    std::array<std::array<setting_runs, 3>, logged_test_count> settings;
    long record = -1;  // index into the records, -1: none
};

bool same_real(const real6* stored, double value) {
    const real6 r = to_real6(value);
    return std::memcmp(stored->bytes, r.bytes, sizeof r.bytes) == 0;
}

// Whether the complete runs of the visit give exactly the record's results.
bool same_results(const visit_trials& v, const person_record& r) {
    for (int test = 0; test < logged_test_count; ++test) {
        const bool discrimination = is_discrimination_test(test);
        for (int s = 1; s <= 3; ++s) {
            const setting_values stored = setting_of(r, test, s);
            const std::vector<trial_row>& run = v.settings[size_t(test)][size_t(s - 1)].complete;
            if (run.empty() || !stored.tested) {
                if (run.empty() != !stored.tested) return false;
                continue;
            }
            long long left = 0, right = 0, points = 0;
            for (const trial_row& t : run) {
                (t.left ? left : right) += t.count;
                points += t.points;
            }
            if (discrimination) {
                const double units = run[0].hundredths ? 100.0 : 1000.0;
                const int32_t total = static_cast<int32_t>(left + right);
                if (stored.score != static_cast<int16_t>(points)) return false;
                if (!same_real(stored.stored_time, double(total / 12) / units)) return false;
            } else {
                if (!same_real(stored.stored_left, double(static_cast<int32_t>(left) / 12) / 1000.0)) return false;
                if (!same_real(stored.stored_right, double(static_cast<int32_t>(right) / 12) / 1000.0)) return false;
            }
        }
    }
    return true;
}

// name and group as Table stores them: code page 437, a..z upper-cased.
std::string stored_text(const std::string& utf8) {
    std::string text = utf8_to_cp437(utf8);
    if (text.size() > size_t(person_text_max)) text.resize(size_t(person_text_max));
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool same_person(const std::vector<std::string>& id, const person_record& r) {
    long long age = 0;
    if (!to_int(id[3], age) || age != r.age) return false;
    if (gender_text(r.gender) != id[4]) return false;
    if (id[0].size() < 10 || id[0].compare(0, 10, date_text(r)) != 0) return false;
    return stored_text(id[1]) == counted_text(r.name) && stored_text(id[2]) == counted_text(r.group);
}

// The row's fields for the join; false (with the reason) when one is not
// as the log writes it.
bool parse_row(const std::vector<std::string>& cells, trial_row& t, std::string& reason) {
    long long setting = 0, trial = 0;
    t.test = test_index(cells[column_test]);
    if (t.test < 0) return reason = "unknown test \"" + cells[column_test] + "\"", false;
    if (!to_int(cells[column_setting], setting) || setting < 1 || setting > 3) return reason = "bad setting", false;
    if (!to_int(cells[column_trial], trial) || trial < 1 || trial > 12) return reason = "bad trial", false;
    if (!to_int(cells[column_count], t.count) || t.count < 0 || t.count > INT32_MAX) return reason = "bad count", false;
    const std::string& response = cells[column_response];
    if (response != "left" && response != "right") return reason = "bad response", false;
    t.setting = int(setting);
    t.trial = int(trial);
    t.left = response == "left";
    t.hundredths = cells[column_unit] == "cs";
    if (is_discrimination_test(t.test)) {
        const std::string& correct = cells[column_correct];
        if (correct != "0" && correct != "1") return reason = "bad correct", false;
        t.points = correct == "1" ? 1 : -1;
    } else {
        t.points = 0;
    }
    return true;
}

void add_to_run(setting_runs& runs, const trial_row& t) {
    const bool discrimination = is_discrimination_test(t.test);
    // A new run begins at trial 1 (its left hand in a reaction-time test).
    if (t.trial == 1 && (discrimination || t.left)) runs.current.clear();
    runs.current.push_back(t);
    if (complete_run(runs.current, discrimination)) runs.complete = runs.current;
}

}  // namespace

bool joined_trials_text(const std::string& trials, const std::vector<person_record>& records, std::string& joined,
                        std::vector<std::string>& warnings, std::string& problem) {
    joined.clear();
    csv_rows rows;
    bool ended = true;
    if (!read_csv(trials, rows, ended, problem)) return false;
    const std::vector<std::string> header(trial_columns, trial_columns + trial_column_count);
    if (rows.empty() || rows[0] != header) {
        problem = "the first line is not the header of trials.csv";
        return false;
    }

    // The visits, in the order they begin, and each row's visit.
    std::vector<visit_trials> visits;
    std::map<std::vector<std::string>, size_t> visit_of_identity;
    std::vector<long> row_visit(rows.size(), -1);
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& cells = rows[i];
        if (cells.size() != size_t(trial_column_count)) {
            warnings.push_back("row " + std::to_string(i + 1) + ": " + std::to_string(cells.size()) +
                               " cells instead of " + std::to_string(trial_column_count) + ", left out");
            continue;
        }
        std::vector<std::string> identity(cells.begin(), cells.begin() + column_test);
        auto found = visit_of_identity.find(identity);
        if (found == visit_of_identity.end()) {
            found = visit_of_identity.emplace(identity, visits.size()).first;
            visits.push_back({identity, {}, -1});
        }
        row_visit[i] = long(found->second);
        trial_row t{};
        std::string reason;
        if (!parse_row(cells, t, reason)) {
            warnings.push_back("row " + std::to_string(i + 1) + ": " + reason + ", not used for the join");
            continue;
        }
        add_to_run(visits[found->second].settings[size_t(t.test)][size_t(t.setting - 1)], t);
    }

    // The records of each stored name, in register order.
    std::map<std::string, std::vector<size_t>> records_of_name;
    for (size_t k = 0; k < records.size(); ++k) records_of_name[counted_text(records[k].name)].push_back(k);
    std::vector<bool> taken(records.size(), false);
    for (visit_trials& v : visits) {
        const auto candidates = records_of_name.find(stored_text(v.identity[1]));
        if (candidates == records_of_name.end()) continue;
        for (size_t k : candidates->second) {
            if (!taken[k] && same_person(v.identity, records[k]) && same_results(v, records[k])) {
                taken[k] = true;
                v.record = long(k);
                break;
            }
        }
    }

    std::vector<std::string> out_header = {"record", "visit_no"};
    out_header.insert(out_header.end(), header.begin(), header.end());
    joined = csv_row(out_header);
    for (size_t i = 1; i < rows.size(); ++i) {
        if (row_visit[i] < 0) continue;
        const long k = visits[size_t(row_visit[i])].record;
        std::vector<std::string> cells = {k < 0 ? "" : std::to_string(k + 1),
                                          k < 0 ? "" : std::to_string(records[size_t(k)].visit_no)};
        cells.insert(cells.end(), rows[i].begin(), rows[i].end());
        joined += csv_row(cells);
    }
    if (!ended) warnings.push_back("the last line has no line end (the log was cut short)");
    return true;
}

int trials_csv(const std::string& lab_dir, std::ostream& out, std::ostream& err) {
    const std::string log_path = lab_path(lab_dir, trial_log_file);
    const std::string people_path = lab_path(lab_dir, "people.dat");
    std::string trials, people, problem;
    if (!read_input(log_path, trials, err)) return 2;
    std::vector<person_record> records;
    switch (read_lab_file(people_path, people, problem)) {
    case read_outcome::missing:
        err << "pptb-data: " << people_path << ": no such file; no trial is joined to a visit\n";
        break;
    case read_outcome::unreadable:
        err << "pptb-data: " << people_path << ": cannot be read: " << problem << "\n";
        return 2;
    case read_outcome::read: {
        size_t left_over = 0;
        records = register_records(people, left_over);
        if (left_over != 0) err << "pptb-data: " << people_path << ": a partial last record is left out\n";
        break;
    }
    }
    std::string joined;
    std::vector<std::string> warnings;
    if (!joined_trials_text(trials, records, joined, warnings, problem)) {
        err << "pptb-data: " << log_path << ": " << problem << "\n";
        return 2;
    }
    for (const std::string& w : warnings) err << "pptb-data: " << log_path << ": " << w << "\n";
    out << joined;
    return 0;
}
