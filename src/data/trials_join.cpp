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
//
// The log is read as a stream, twice: first each visit's results (a few
// sums per setting), then the rows again to write them out or to gather the
// trials of the visits asked for; the memory grows with the visits, not
// with the rows.
#include <array>
#include <cstring>
#include <map>
#include <sstream>
#include <unordered_map>

#include "data/csv_stream.h"
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/register_values.h"
#include "data/report_marks.h"
#include "data/trials_join.h"
#include "data/visit_list.h"
#include "base/cp437.h"
#include "lab/csv_text.h"
#include "lab/register_records.h"
#include "lab/setting_mean.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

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

// What the first reading keeps of one setting of one test of a visit: the
// run being read and the sums of the last complete one.
struct run_state {
    int key;        // test * 3 + setting - 1
    int read = 0;   // rows of the current run
    bool in_order = true;
    long long left = 0, right = 0;
    int points = 0;
    const count_unit* unit = nullptr;
    bool complete = false;
    long long complete_left = 0, complete_right = 0;
    int complete_points = 0;
    const count_unit* complete_unit = nullptr;
};

struct visit_scan {
    // Its cells before `test` and its id, as log_visit_key makes them; kept
    // only for a visit joined by them or named (not one in visits.csv
    // stored as a record: the rows give its cells when they are read again).
    std::string key;
    std::string id;                     // its visit_id when visits.csv lacks it; empty in a log from before the ids
    long listed_at = -1;                // its visit in visits.csv (which holds its id), -1: none
    std::vector<run_state> runs;        // the settings it has rows of
    long record = -1;
    long rows = 0;                      // its usable rows
    bool listed = false;                // in visits.csv: joined by its id, its sums not needed
    size_t first_line = 0;              // the line of its first row
    size_t first_at = 0, last_at = 0;   // the byte offsets of its first and last row
};

// The visit's id: visits.csv's, or the log's of a visit it lacks.
const std::string& id_of(const visit_scan& v, const visit_list& list) {
    return v.listed_at >= 0 ? list.visits[size_t(v.listed_at)].id : v.id;
}

struct log_scan {
    std::vector<visit_scan> visits;
    std::unordered_map<visit_key_hash, size_t, visit_key_hash_of> visit_of_key;
    std::string first_day;  // first_log_day of its visits
    bool ended = true;
    bool keep_keys = false;  // every visit's key kept, for a reader that finds its rows by it
};

}  // namespace

namespace {

// The cells of a key again: visit_start, name, group, age, gender, visit_id.
std::vector<std::string> identity_of(const std::string& key) {
    std::vector<std::string> cells;
    size_t at = 0;
    while (at < key.size()) {
        const size_t colon = key.find(':', at);
        const size_t n = std::stoul(key.substr(at, colon - at));
        cells.push_back(key.substr(colon + 1, n));
        at = colon + 1 + n;
    }
    return cells;
}

// The cells before `test` and the visit id: what makes a row's visit.
void identity_of_row(const std::vector<std::string>& cells, std::vector<std::string>& identity) {
    identity.assign(cells.begin(), cells.begin() + column_test);
    identity.push_back(row_visit_id(cells));
}

// Whether the row is of the same visit as `identity` (identity_of_row of
// the row before).
bool same_identity(const std::vector<std::string>& cells, const std::vector<std::string>& identity) {
    if (identity.size() != size_t(column_test) + 1) return false;
    for (size_t i = 0; i < size_t(column_test); ++i) {
        if (cells[i] != identity[i]) return false;
    }
    return row_visit_id(cells) == identity.back();
}

int run_key(test_id test, int setting) { return int(test_index(test)) * 3 + setting - 1; }

const run_state* run_of(const visit_scan& v, test_id test, int setting) {
    for (const run_state& r : v.runs) {
        if (r.key == run_key(test, setting)) return &r;
    }
    return nullptr;
}

// A row into the run of its setting. A new run begins at trial 1 (its left
// hand in a reaction-time test); a run is complete when it holds exactly
// its 12 trials (24 rows, left then right) in order.
void add_to_run(visit_scan& v, const trial_row& t) {
    const int key = run_key(t.test, t.setting);
    run_state* r = nullptr;
    for (run_state& one : v.runs) {
        if (one.key == key) r = &one;
    }
    if (r == nullptr) {
        v.runs.push_back(run_state{key});
        r = &v.runs.back();
    }
    const bool discrimination = is_discrimination(t.test);
    const int per_trial = discrimination ? 1 : 2;
    if (t.trial == 1 && (discrimination || t.left)) {
        r->read = 0;
        r->in_order = true;
        r->left = r->right = 0;
        r->points = 0;
    }
    r->in_order = r->in_order && t.trial == r->read / per_trial + 1 && (discrimination || t.left == (r->read % 2 == 0));
    ++r->read;
    (t.left ? r->left : r->right) += t.count;
    r->points += t.points;
    r->unit = t.unit;
    if (r->in_order && r->read == 12 * per_trial) {
        r->complete = true;
        r->complete_left = r->left;
        r->complete_right = r->right;
        r->complete_points = r->points;
        r->complete_unit = r->unit;
    }
}

bool same_real(const real6* stored, double value) {
    const real6 r = to_real6(value);
    return std::memcmp(stored->bytes, r.bytes, sizeof r.bytes) == 0;
}

// Whether the complete runs of the visit give exactly the record's results.
bool same_results(const visit_scan& v, const person_record& r) {
    for (const test_facts& test : test_table) {
        const bool discrimination = test.kind == test_kind::discrimination;
        for (int s = 1; s <= 3; ++s) {
            const setting_values stored = setting_of(r, test.test, s);
            const run_state* run = run_of(v, test.test, s);
            const bool logged = run != nullptr && run->complete;
            if (!logged || !stored.tested) {
                if (logged != stored.tested) return false;
                continue;
            }
            // A discrimination run in the unit its rows name; the hands in
            // their test's.
            if (discrimination) {
                const double units = run->complete_unit->per_second;
                const int32_t total = static_cast<int32_t>(run->complete_left + run->complete_right);
                if (stored.score != static_cast<int16_t>(run->complete_points)) return false;
                if (!same_real(stored.stored_time, setting_mean_seconds(total, units))) return false;
            } else {
                const double units = test.unit->per_second;
                const int32_t left = static_cast<int32_t>(run->complete_left);
                const int32_t right = static_cast<int32_t>(run->complete_right);
                if (!same_real(stored.stored_left, setting_mean_seconds(left, units))) return false;
                if (!same_real(stored.stored_right, setting_mean_seconds(right, units))) return false;
            }
        }
    }
    return true;
}

bool same_person(const std::vector<std::string>& id, const person_record& r) {
    long long age = 0;
    if (!to_int(id[3], age) || age != r.age) return false;
    if (gender_text(r.gender) != id[4]) return false;
    if (id[0].size() < 10 || id[0].compare(0, 10, date_text(r)) != 0) return false;
    return stored_person_text(id[1]) == counted_text(r.name) && stored_person_text(id[2]) == counted_text(r.group);
}

// The row's fields for the join; false (with the reason) when one is not
// as the log writes it.
bool parse_row(const std::vector<std::string>& cells, trial_row& t, std::string& reason) {
    long long setting = 0, trial = 0;
    const test_facts* test = test_named(cells[column_test]);
    if (test == nullptr) return reason = "unknown test \"" + cells[column_test] + "\"", false;
    t.test = test->test;
    if (!to_int(cells[column_setting], setting) || setting < 1 || setting > 3) return reason = "bad setting", false;
    if (!to_int(cells[column_trial], trial) || trial < 1 || trial > 12) return reason = "bad trial", false;
    if (!to_int(cells[column_count], t.count) || t.count < 0 || t.count > INT32_MAX) return reason = "bad count", false;
    const std::string& response = cells[column_response];
    if (response != "left" && response != "right") return reason = "bad response", false;
    t.setting = int(setting);
    t.trial = int(trial);
    t.left = response == "left";
    t.unit = &count_unit_named(cells[column_unit]);
    if (is_discrimination(t.test)) {
        const std::string& correct = cells[column_correct];
        if (correct != "0" && correct != "1") return reason = "bad correct", false;
        t.points = correct == "1" ? 1 : -1;
    } else {
        t.points = 0;
    }
    return true;
}

}  // namespace

namespace {

// The header line; false with `problem` when the stream does not begin with it.
bool read_header(csv_stream& in, std::vector<std::string>& cells, std::string& problem) {
    size_t line = 0;
    const csv_next got = next_csv_row(in, cells, line, problem);
    if (got == csv_next::fault) return false;
    if (got == csv_next::end || !is_log_header(cells)) {
        problem = "the first line is not the header of trials.csv";
        return false;
    }
    return true;
}

// The first reading: every visit's sums, then each visit's record. With
// `only_name`, only the visits of that stored name are kept (all that the
// join of that name's records needs).
bool scan_log(csv_stream& in, const std::vector<person_record>& records, const visit_list& list, log_scan& scan,
              std::vector<std::string>& warnings, std::string& problem, const std::string* only_name = nullptr) {
    std::vector<std::string> cells, identity;
    if (!read_header(in, cells, problem)) return false;
    // A log with visit ids has the list's visits: room for them at once.
    if (only_name == nullptr) scan.visits.reserve(list.visits.size());
    std::string key;
    long visit = -1;  // the visit of the row before, -1: one not kept
    for (;;) {
        size_t line = 0;
        const size_t at = in.base + in.at;
        const csv_next got = next_csv_row(in, cells, line, problem);
        if (got == csv_next::fault) return false;
        if (got == csv_next::end) break;
        if (!usable_log_row(cells, line, warnings)) continue;
        if (!same_identity(cells, identity)) {
            identity_of_row(cells, identity);
            visit = -1;
            if (only_name == nullptr || stored_person_text(cells[column_name]) == *only_name) {
                log_visit_key(cells, key);
                const visit_key_hash hash = hash_of_visit_key(key);
                auto found = scan.visit_of_key.find(hash);
                if (found == scan.visit_of_key.end()) {
                    found = scan.visit_of_key.emplace(hash, scan.visits.size()).first;
                    visit_scan v;
                    const long listed = listed_visit_of_id(list, identity.back());
                    v.listed = listed >= 0;
                    v.listed_at = listed;
                    if (!v.listed) v.id = identity.back();
                    if (scan.keep_keys || !v.listed || list.visits[size_t(listed)].record < 0) v.key = key;
                    const std::string& start = identity[0];
                    if (start.size() >= 10 && (scan.first_day.empty() || start.compare(0, 10, scan.first_day) < 0)) {
                        scan.first_day = start.substr(0, 10);
                    }
                    v.first_at = at;
                    v.first_line = line;
                    scan.visits.push_back(std::move(v));
                }
                visit = long(found->second);
            }
        }
        if (visit < 0) continue;
        visit_scan& v = scan.visits[size_t(visit)];
        v.last_at = at;
        ++v.rows;
        trial_row t{};
        std::string reason;
        if (!parse_row(cells, t, reason)) {
            warnings.push_back("line " + std::to_string(line) + ": " + reason + ", not used for the join");
            continue;
        }
        if (!v.listed) add_to_run(v, t);
    }
    scan.ended = in.last_line_ended;

    // A visit in visits.csv is the record that it says the visit was stored
    // as, or none. The others (from a log before the ids, or with a
    // visits.csv lost) are joined by what their rows hold, to the records
    // that no listed visit has taken.
    std::vector<bool> taken(records.size(), false), listed(scan.visits.size(), false);
    for (size_t k = 0; k < records.size() && k < list.visit_of_record.size(); ++k) taken[k] = list.visit_of_record[k] >= 0;
    for (size_t i = 0; i < scan.visits.size(); ++i) {
        visit_scan& v = scan.visits[i];
        const long found = v.listed_at;
        if (found < 0) continue;
        listed[i] = true;
        v.record = list.visits[size_t(found)].record;
    }
    // The records of each stored name, in register order.
    std::map<std::string, std::vector<size_t>> records_of_name;
    for (size_t k = 0; k < records.size(); ++k) records_of_name[counted_text(records[k].name)].push_back(k);
    for (size_t i = 0; i < scan.visits.size(); ++i) {
        visit_scan& v = scan.visits[i];
        if (listed[i]) continue;
        const std::vector<std::string> identity = identity_of(v.key);
        const auto candidates = records_of_name.find(stored_person_text(identity[1]));
        if (candidates == records_of_name.end()) continue;
        for (size_t k : candidates->second) {
            if (!taken[k] && same_person(identity, records[k]) && same_results(v, records[k])) {
                taken[k] = true;
                v.record = long(k);
                break;
            }
        }
    }
    return true;
}

// The runs of one setting while the rows of a visit are gathered: the last
// complete one counts.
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

void add_row(setting_runs& runs, const trial_row& t) {
    const bool discrimination = is_discrimination(t.test);
    if (t.trial == 1 && (discrimination || t.left)) runs.current.clear();
    runs.current.push_back(t);
    if (complete_run(runs.current, discrimination)) runs.complete = runs.current;
}

void add_warning_of_end(const log_scan& scan, std::vector<std::string>& warnings) {
    if (!scan.ended) warnings.push_back("the last line has no line end (the log was cut short)");
}

std::string record_text(const std::vector<person_record>& records, size_t k) {
    return "people.dat record " + std::to_string(k + 1) + " (" + utf8_text(records[k].name) + ", " +
           date_text(records[k]) + ")";
}

// The records stored with a visit id whose trial rows are not all in the
// log: fewer than Table counted.
void records_short_of_rows(const log_scan& scan, const std::vector<person_record>& records, const visit_list& list,
                           std::vector<std::string>& warnings) {
    std::unordered_map<std::string, long> rows_of_id;
    for (const visit_scan& v : scan.visits) {
        const std::string& id = id_of(v, list);
        if (!id.empty()) rows_of_id[id] += v.rows;
    }
    for (size_t k = 0; k < records.size() && k < list.visit_of_record.size(); ++k) {
        if (list.visit_of_record[k] < 0) continue;
        const listed_visit& v = list.visits[size_t(list.visit_of_record[k])];
        const auto found = rows_of_id.find(v.id);
        const long in_log = found == rows_of_id.end() ? 0 : found->second;
        if (in_log >= v.trial_rows) continue;
        warnings.push_back(record_text(records, k) + ": " + std::to_string(in_log) + " of its " +
                           std::to_string(v.trial_rows) + " trial rows are in the log (a full disk, or a log cut short?)");
    }
}

// The records that have stored results but no visit of the log, among
// those from the log's first day on (older visits were stored before the
// log was kept), and those stored with an id that lack rows.
void unlogged_records(const log_scan& scan, const std::vector<person_record>& records, const visit_list& list,
                      std::vector<std::string>& warnings) {
    records_short_of_rows(scan, records, list, warnings);
    const std::string first_day = scan.first_day;
    if (first_day.empty()) return;
    std::vector<bool> logged(records.size(), false);
    for (const visit_scan& v : scan.visits) {
        if (v.record >= 0) logged[size_t(v.record)] = true;
    }
    for (size_t k = 0; k < records.size() && k < list.visit_of_record.size(); ++k) {
        if (list.visit_of_record[k] >= 0) logged[k] = true;  // its rows are counted by its id
    }
    for (size_t k = 0; k < records.size(); ++k) {
        if (logged[k] || !expected_in_log(records[k], first_day)) continue;
        bool tested = false;
        for (const test_facts& test : test_table) {
            for (int s = 1; s <= 3; ++s) tested = tested || setting_of(records[k], test.test, s).tested;
        }
        if (!tested) continue;
        warnings.push_back(record_text(records, k) + ": its trials are missing from the log (a full disk, or a log "
                           "cut short?)");
    }
}

// The visits of the log with an id that never reached a record: ended
// before Table (the program ended or killed), or still running. A rescued
// visit is named by its rescue file (check), and a visit whose stored row
// names another record by visit_list's findings.
void unstored_visits(const log_scan& scan, const visit_list& list, std::vector<std::string>& warnings) {
    for (const visit_scan& v : scan.visits) {
        const std::string& id = id_of(v, list);
        if (id.empty() || v.record >= 0) continue;
        const long listed = v.listed_at;
        if (listed >= 0 && list.visits[size_t(listed)].trial_rows >= 0) continue;
        const std::vector<std::string> identity = identity_of(v.key);
        const std::string start = identity[0].empty() ? std::string() : ", begun " + identity[0];
        warnings.push_back("line " + std::to_string(v.first_line) + ": the visit " + id + " (" + identity[1] + start +
                           "): " + std::to_string(v.rows) + (v.rows == 1 ? " trial row" : " trial rows") +
                           (listed >= 0
                                ? " that never reached people.dat (the program was ended before Table, or the visit "
                                  "is still running)"
                                : " in no record (visits.csv lacks the visit, and no record has its results)"));
    }
}

// The header of `trials`: the record and visit number, then the log's.
std::string joined_header() {
    std::vector<std::string> cells = {"record", "visit_no"};
    cells.insert(cells.end(), log_header_cells().begin(), log_header_cells().end());
    return csv_row(cells);
}

// Up to this much of the joined text is held back, so that the answer of a
// log of that size is whole or nothing when a read fails; a bigger one is
// written on as it is read.
constexpr size_t held_back_bytes = 16u << 20;

// The second reading: the rows joined to their records, written out.
bool write_joined(csv_stream& in, const log_scan& scan, const std::vector<person_record>& records, std::ostream& out,
                  std::string& problem) {
    if (!csv_stream_rewind(in, problem)) return false;
    std::vector<std::string> cells, ignored;
    if (!read_header(in, cells, problem)) return false;
    std::string text = joined_header();
    bool streamed = false;
    auto fault = [&] {
        if (streamed) problem += "; the rows written before this are not the whole log";
        return false;
    };
    std::string key, row;
    std::vector<std::string> identity;
    long record = -1;
    for (;;) {
        size_t line = 0;
        const csv_next got = next_csv_row(in, cells, line, problem);
        if (got == csv_next::fault) return fault();
        if (got == csv_next::end) break;
        if (!usable_log_row(cells, line, ignored)) continue;
        if (!same_identity(cells, identity)) {
            identity_of_row(cells, identity);
            log_visit_key(cells, key);
            const auto found = scan.visit_of_key.find(hash_of_visit_key(key));
            record = found == scan.visit_of_key.end() ? -1 : scan.visits[found->second].record;
        }
        row.clear();
        if (record >= 0) {
            row = std::to_string(record + 1) + "," + std::to_string(records[size_t(record)].visit_no);
        } else {
            row = ",";
        }
        for (const std::string& c : cells) {
            row += ',';
            append_csv_cell(row, c);
        }
        if (cells.size() < size_t(trial_column_count)) row += ',';  // no visit_id yet
        row += "\r\n";
        text += row;
        if (text.size() > held_back_bytes) {
            out << text;
            text.clear();
            streamed = true;
        }
    }
    out << text;
    return true;
}

using open_runs = std::unordered_map<size_t, std::array<std::array<setting_runs, 3>, test_count>>;

// The visit in `slot` read to its last row: its counted runs.
void finish_visit(open_runs& open, log_visit& v, size_t slot) {
    auto& runs = open[slot];
    for (size_t t = 0; t < size_t(test_count); ++t) {
        for (size_t s = 0; s < 3; ++s) v.counted[t][s] = std::move(runs[t][s].complete);
    }
    open.erase(slot);
}

// The same for the overview: what it keeps of them.
void finish_summary(open_runs& open, visit_summary& summary, size_t slot) {
    log_visit v;
    finish_visit(open, v, slot);
    for (size_t t = 0; t < size_t(test_count); ++t) {
        for (size_t s = 0; s < 3; ++s) {
            if (!v.counted[t][s].empty()) summary.counted_settings |= uint16_t(1u << (3 * t + s));
        }
    }
    for (const trial_mark& m : marked_trials(v)) ++summary.marked[test_index(m.test)];
}

// The rows of the visits of the scan from byte `from` to `to` (the offset
// of the last row wanted), each row given to the open runs of its visit
// (`slot` per visit of the scan, -1: not wanted); a visit's last row read
// finishes it: `done` gets its slot. The visits cut short stay in `open`.
bool read_runs(csv_stream& in, const log_scan& scan, const std::vector<long>& slot, size_t from, size_t to,
               open_runs& open, std::vector<size_t>& done, std::string& problem,
               std::vector<log_visit>* visits = nullptr) {
    if (!csv_stream_seek(in, from, problem)) return false;
    std::vector<std::string> cells, ignored, identity;
    std::string key;
    long visit = -1, scanned = -1;
    for (;;) {
        size_t line = 0;
        const size_t at = in.base + in.at;
        if (at > to) break;
        const csv_next got = next_csv_row(in, cells, line, problem);
        if (got == csv_next::fault) return false;
        if (got == csv_next::end) break;
        if (!usable_log_row(cells, line, ignored)) continue;
        if (!same_identity(cells, identity)) {
            identity_of_row(cells, identity);
            log_visit_key(cells, key);
            const auto found = scan.visit_of_key.find(hash_of_visit_key(key));
            scanned = found == scan.visit_of_key.end() ? -1 : long(found->second);
            visit = scanned < 0 ? -1 : slot[size_t(scanned)];
            // The cells of a gathered visit, from its rows.
            if (visit >= 0 && visits != nullptr && (*visits)[size_t(visit)].identity.empty()) {
                (*visits)[size_t(visit)].identity.assign(identity.begin(), identity.begin() + column_test);
            }
        }
        if (visit < 0) continue;
        trial_row t{};
        std::string reason;
        if (parse_row(cells, t, reason)) add_row(open[size_t(visit)][test_index(t.test)][size_t(t.setting - 1)], t);
        if (at == scan.visits[size_t(scanned)].last_at) done.push_back(size_t(visit));
    }
    return true;
}

// The second reading for the report: the counted trials of the visits
// whose `wanted` is set, read from the first row of the first of them to
// the last row of the last; `visits` gets those visits only.
bool gather_runs(csv_stream& in, const log_scan& scan, const visit_list& list, const std::vector<bool>& wanted,
                 std::vector<log_visit>& visits, std::string& problem) {
    size_t from = SIZE_MAX, to = 0;
    std::vector<long> slot(scan.visits.size(), -1);
    visits.clear();
    for (size_t i = 0; i < scan.visits.size(); ++i) {
        if (!wanted[i]) continue;
        from = std::min(from, scan.visits[i].first_at);
        to = std::max(to, scan.visits[i].last_at);
        slot[i] = long(visits.size());
        visits.emplace_back();
        visits.back().id = id_of(scan.visits[i], list);
        visits.back().record = scan.visits[i].record;
    }
    if (from == SIZE_MAX) return true;
    open_runs open;  // the visits being read, by their slot
    std::vector<size_t> done;
    if (!read_runs(in, scan, slot, from, to, open, done, problem, &visits)) return false;
    for (const size_t v : done) finish_visit(open, visits[v], v);
    while (!open.empty()) finish_visit(open, visits[open.begin()->first], open.begin()->first);  // cut short
    return true;
}

// The second reading for the overview: every visit summed up as its last
// row is read, a piece of the log at a time.
bool gather_summaries(csv_stream& in, const log_scan& scan, std::vector<visit_summary>& summaries,
                      std::string& problem) {
    summaries.assign(scan.visits.size(), visit_summary{});
    std::vector<long> slot(scan.visits.size());
    for (size_t i = 0; i < scan.visits.size(); ++i) {
        summaries[i].record = scan.visits[i].record;
        slot[i] = long(i);
    }
    if (scan.visits.empty()) return true;
    open_runs open;
    std::vector<size_t> done;
    // A visit is finished while the next piece is read, so the memory holds
    // the runs of the visits open across the piece's end.
    constexpr size_t piece = 4u << 20;
    size_t to = 0;
    for (const visit_scan& v : scan.visits) to = std::max(to, v.last_at);
    for (size_t from = scan.visits[0].first_at; from <= to;) {
        const size_t end = std::min(to, from + piece);
        done.clear();
        if (!read_runs(in, scan, slot, from, end, open, done, problem)) return false;
        for (const size_t v : done) finish_summary(open, summaries[v], v);
        from = in.base + in.at;
        if (from <= end) break;  // the end of the log
    }
    while (!open.empty()) finish_summary(open, summaries[open.begin()->first], open.begin()->first);  // cut short
    return true;
}

}  // namespace

bool has_counted_run(const log_visit& v, test_id test, int setting) {
    const size_t t = test_index(test), s = size_t(setting - 1);
    return v.summarized ? (v.counted_settings >> (3 * t + s)) & 1u : !v.counted[t][s].empty();
}

log_visit visit_of_summary(const visit_summary& s) {
    log_visit v;
    v.record = s.record;
    v.summarized = true;
    v.counted_settings = s.counted_settings;
    return v;
}

bool log_visits(csv_stream& in, const std::vector<person_record>& records, const visit_list& list, long only_record,
                std::vector<log_visit>& visits, std::vector<std::string>& warnings, std::string& problem) {
    visits.clear();
    log_scan scan;
    // One record's visit: only the visits of its name matter for the join.
    const std::string name = only_record >= 0 ? counted_text(records[size_t(only_record)].name) : std::string();
    if (!scan_log(in, records, list, scan, warnings, problem, only_record >= 0 ? &name : nullptr)) return false;
    std::vector<bool> wanted(scan.visits.size(), only_record < 0);
    for (size_t i = 0; i < scan.visits.size(); ++i) {
        if (only_record >= 0 && scan.visits[i].record == only_record) wanted[i] = true;
    }
    if (!gather_runs(in, scan, list, wanted, visits, problem)) return false;
    add_warning_of_end(scan, warnings);
    return true;
}

bool log_visit_summaries(csv_stream& in, const std::vector<person_record>& records, const visit_list& list,
                         std::vector<visit_summary>& summaries, std::string& first_day,
                         std::vector<unstored_visit>& unstored, std::vector<std::string>& warnings,
                         std::string& problem) {
    summaries.clear();
    first_day.clear();
    unstored.clear();
    log_scan scan;
    if (!scan_log(in, records, list, scan, warnings, problem)) return false;
    first_day = scan.first_day;
    for (const visit_scan& v : scan.visits) {
        if (v.record >= 0) continue;  // its key is kept: it is named
        const std::vector<std::string> identity = identity_of(v.key);
        unstored.push_back({id_of(v, list), identity[1], identity[0], v.rows, v.listed_at});
    }
    if (!gather_summaries(in, scan, summaries, problem)) return false;
    add_warning_of_end(scan, warnings);
    return true;
}

bool log_visits(const std::string& trials, const std::vector<person_record>& records, std::vector<log_visit>& visits,
                std::vector<std::string>& warnings, std::string& problem) {
    csv_stream in;
    csv_stream_of_text(in, trials);
    return log_visits(in, records, visit_list{}, -1, visits, warnings, problem);
}

bool joined_trials(csv_stream& in, const std::vector<person_record>& records, const visit_list& list, std::ostream& out,
                   std::vector<std::string>& warnings, std::string& problem) {
    log_scan scan;
    if (!scan_log(in, records, list, scan, warnings, problem)) return false;
    unlogged_records(scan, records, list, warnings);
    add_warning_of_end(scan, warnings);
    return write_joined(in, scan, records, out, problem);
}

bool trial_log_findings(csv_stream& in, const std::vector<person_record>& records, const visit_list& list,
                        std::vector<std::string>& warnings, std::string& problem) {
    log_scan scan;
    if (!scan_log(in, records, list, scan, warnings, problem)) return false;
    unlogged_records(scan, records, list, warnings);
    unstored_visits(scan, list, warnings);
    add_warning_of_end(scan, warnings);
    return true;
}

bool joined_trials_text(const std::string& trials, const std::vector<person_record>& records, std::string& joined,
                        std::vector<std::string>& warnings, std::string& problem) {
    csv_stream in;
    csv_stream_of_text(in, trials);
    std::ostringstream out;
    const bool ok = joined_trials(in, records, visit_list{}, out, warnings, problem);
    joined = ok ? out.str() : std::string();
    return ok;
}

int trials_csv(const std::string& lab_dir, std::ostream& out, std::ostream& err) {
    const std::string log_path = lab_path(lab_dir, trial_log_file);
    const std::string people_path = lab_path(lab_dir, "people.dat");
    std::string people, problem;
    csv_stream in;
    switch (csv_stream_of_file(in, log_path, problem)) {
    case read_outcome::read: break;
    case read_outcome::missing: {
        // A lab without a visit yet: the header alone, so that a table of
        // no rows is read.
        std::vector<std::string> names;
        if (!lab_names(lab_dir.empty() ? "." : lab_dir, names, problem)) {
            err << "pptb-data: " << log_path << ": no such file\n";
            return 2;
        }
        out << joined_header();
        err << "pptb-data: " << log_path << ": no trial logged yet\n";
        return 0;
    }
    case read_outcome::unreadable: err << "pptb-data: " << log_path << ": cannot be read: " << problem << "\n"; return 2;
    }
    std::vector<person_record> records;
    switch (read_lab_file(people_path, people, problem)) {
    case read_outcome::missing:
        err << "pptb-data: " << people_path << ": no such file; no trial is joined to a visit\n";
        break;
    case read_outcome::unreadable:
        err << "pptb-data: " << people_path << ": cannot be read: " << problem << "\n";
        csv_stream_close(in);
        return 2;
    case read_outcome::read: {
        size_t left_over = 0;
        records = register_records(people, left_over);
        if (left_over != 0) err << "pptb-data: " << people_path << ": a partial last record is left out\n";
        break;
    }
    }
    std::vector<std::string> warnings, list_warnings;
    visit_list list;
    list.keep_begun = false;  // the names alone: no station is written
    if (!read_visit_list(lab_dir, records, list, list_warnings, problem)) {
        err << "pptb-data: " << lab_path(lab_dir, visit_log_file) << ": cannot be read: " << problem << "\n";
        csv_stream_close(in);
        return 2;
    }
    for (const std::string& w : list_warnings) err << "pptb-data: " << lab_path(lab_dir, visit_log_file) << ": " << w << "\n";
    const bool ok = joined_trials(in, records, list, out, warnings, problem);
    csv_stream_close(in);
    if (!ok) {
        err << "pptb-data: " << log_path << ": " << problem << "\n";
        return 2;
    }
    for (const std::string& w : warnings) err << "pptb-data: " << log_path << ": " << w << "\n";
    // A damaged row or a visit without its trials: the log has findings.
    return warnings.empty() && list_warnings.empty() ? 0 : 1;
}

bool logged_spans(csv_stream& in, const std::vector<person_record>& records, const visit_list& list,
                  std::vector<logged_span>& of_record, std::vector<std::string>& warnings, std::string& problem) {
    log_scan scan;
    scan.keep_keys = true;
    of_record.assign(records.size(), logged_span{});
    if (!scan_log(in, records, list, scan, warnings, problem)) return false;
    add_warning_of_end(scan, warnings);
    for (const visit_scan& v : scan.visits) {
        if (v.record < 0 || size_t(v.record) >= records.size()) continue;
        of_record[size_t(v.record)] = {v.key, v.first_at, v.last_at};
    }
    return true;
}
