/*
 * Turns the event rows of visits.csv into one entry per visit and links visits to the records they
 * were stored as. The public readers open a file or a text and hand the stream to one row loop,
 * which creates a visit at the first row with its id and fills it in from later rows. The id map
 * and the per-record table both hold positions in the visit vector, so visits may be appended but
 * not removed or reordered. The remaining functions look up those links, or parse a kept begun row
 * again for its station cells.
 */
#include "data/visit_list.h"

#include <filesystem>
#include <unordered_set>

#include "data/csv_read.h"
#include "data/csv_stream.h"
#include "data/register_values.h"
#include "lab/csv_text.h"
#include "lab/register_records.h"
#include "lab/visit_columns.h"

namespace {

// Takes digits alone, with no sign or space. Nine digits at most keep the value at 999999999 or
// less, which fits even a 32-bit long, so the sum cannot overflow. `value` is untouched on
// failure.
bool to_number(const std::string& text, long& value) {
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

bool read_rows(csv_stream& in, const std::vector<person_record>& records, visit_list& list,
               std::vector<std::string>& warnings, std::string& problem) {
    // The caller's choice has to survive the reset below, which would put keep_begun back to true.
    const bool keep_begun = list.keep_begun;
    list = {};
    list.keep_begun = keep_begun;
    // Sized before the first row is read, so that an empty list still has an entry for each
    // record.
    list.visit_of_record.assign(records.size(), -1);
    std::vector<std::string> cells;
    size_t line = 0;
    csv_next got = next_csv_row(in, cells, line, problem);
    if (got == csv_next::fault) return false;
    if (got == csv_next::end) return true;
    if (!is_visit_header(cells)) {
        problem = "the first line is not the header of visits.csv";
        return false;
    }
    std::unordered_set<std::string> rescued_only;  // visits whose one end is their rescued row
    auto finding = [&](const std::string& what) { warnings.push_back("line " + std::to_string(line) + ": " + what); };
    for (;;) {
        got = next_csv_row(in, cells, line, problem);
        if (got == csv_next::fault) return false;
        if (got == csv_next::end) break;
        if (is_visit_header(cells)) continue;  // two lists put one after the other
        const size_t given = cells.size();
        if (!visit_row_cells(cells) || !is_visit_id(cells[visit_column_id])) {
            finding(given < size_t(visit_column_count_least) || given > size_t(visit_column_count)
                        ? std::to_string(given) + " cells instead of " + std::to_string(visit_column_count) +
                              ", left out"
                        : "no visit id, left out");
            continue;
        }
        const std::string& id = cells[visit_column_id];
        // For an id already known, emplace changes nothing and returns the entry there, so `at`
        // gives the visit's position either way. The first visit gets 0, the next new id 1. Any
        // event can create the visit, even a stored row without a begun row before it.
        auto [at, added] = list.of_id.emplace(bits_of_visit_id(id), list.visits.size());
        if (added) {
            list.visits.emplace_back();
            list.visits.back().id = id;
            list.visits.back().line = line;
        }
        listed_visit& v = list.visits[at->second];
        const std::string& event = cells[visit_column_event];
        if (event == visit_begun) {
            if (keep_begun) v.begun = csv_row(cells);
            v.begun_name = stored_person_text(cells[visit_column_name]);
            v.has_begun = true;
            continue;
        }
        if (event != visit_stored && event != visit_rescued) {
            finding("unknown event \"" + event + "\", left out");
            continue;
        }
        // A rescued visit that merge --into took back into people.dat ends
        // again: stored, after its rescued row.
        const bool taken_back = event == visit_stored && rescued_only.count(id) != 0;
        if (v.trial_rows >= 0 && !taken_back) {
            finding("the visit " + id + " ended again, left out");
            continue;
        }
        long rows = 0;
        if (!to_number(cells[visit_column_trial_rows], rows)) {
            finding("bad trial_rows, left out");
            continue;
        }
        // Set before the record is checked: a stored row whose link fails below still ends the
        // visit, with its row count known and its record left at -1.
        v.trial_rows = rows;
        v.rescued_in = cells[visit_column_rescued_in];  // on a stored row: the file a merge took it from
        if (event == visit_rescued) {
            rescued_only.insert(id);
            continue;
        }
        rescued_only.erase(id);
        long record = 0, visit_no = 0;
        if (!to_number(cells[visit_column_record], record) || record < 1 ||
            !to_number(cells[visit_column_visit_no], visit_no)) {
            finding("bad record or visit_no, left out");
            continue;
        }
        // The record must be this visit's: there, of the visit number, and
        // of the name typed at its beginning.
        const person_record* r = size_t(record) <= records.size() ? &records[size_t(record - 1)] : nullptr;
        // The null test must come first, since it also keeps the index into visit_of_record in
        // range. Without a begun row there is no name to compare, so the visit number decides. The
        // last condition lets the first visit that claims a record keep it.
        const bool same = r != nullptr && r->visit_no == visit_no &&
                          (!v.has_begun || v.begun_name == counted_text(r->name)) &&
                          list.visit_of_record[size_t(record - 1)] < 0;
        if (!same) {
            finding("the visit " + id + " is stored as people.dat record " + std::to_string(record) +
                    (r == nullptr ? ", which is not there" : ", which is not this visit") + "; not joined by its id");
            continue;
        }
        // Both directions of the link are set together, and only here: the visit knows its record
        // and the record its visit.
        v.record = record - 1;
        v.visit_no = int(visit_no);
        list.visit_of_record[size_t(record - 1)] = long(at->second);
    }
    if (!in.last_line_ended) warnings.push_back("the last line has no line end (the list was cut short)");
    list.visits.shrink_to_fit();  // held while the log is read: none to spare
    return true;
}

}  // namespace

// Parses the kept text again. Unless it holds exactly one row that visit_row_cells accepts, the
// result is a full set of empty cells, so a caller can still index it by column.
std::vector<std::string> begun_cells(const listed_visit& v) {
    csv_rows rows;
    bool ended = false;
    std::string problem;
    if (v.begun.empty() || !read_csv(v.begun, rows, ended, problem) || rows.size() != 1 ||
        !visit_row_cells(rows[0])) {
        return std::vector<std::string>(visit_column_count);
    }
    return rows[0];
}

// Packs four bits per digit, the first half of the id into `high` and the second into `low`. A
// half starting with 1f goes from 1 to 1 * 16 + 15 = 31. Nothing is checked here: callers test the
// id with is_visit_id first, and the letter arithmetic is for lower case.
visit_id_bits bits_of_visit_id(std::string_view id) {
    visit_id_bits k{0, 0};
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const uint64_t digit = uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        uint64_t& half = i < id.size() / 2 ? k.high : k.low;
        half = (half << 4) | digit;
    }
    return k;
}

long listed_visit_of_id(const visit_list& list, std::string_view id) {
    if (!is_visit_id(id)) return -1;
    const auto found = list.of_id.find(bits_of_visit_id(id));
    return found == list.of_id.end() ? -1 : long(found->second);
}

std::vector<std::string> record_visit_ids(const visit_list& list) {
    std::vector<std::string> ids(list.visit_of_record.size());
    for (size_t k = 0; k < ids.size(); ++k) {
        if (list.visit_of_record[k] >= 0) ids[k] = list.visits[size_t(list.visit_of_record[k])].id;
    }
    return ids;
}

bool visit_list_of_text(const std::string& text, const std::vector<person_record>& records, visit_list& list,
                        std::vector<std::string>& warnings, std::string& problem) {
    csv_stream in;
    csv_stream_of_text(in, text);
    return read_rows(in, records, list, warnings, problem);
}

bool read_visit_list(const std::string& lab_dir, const std::vector<person_record>& records, visit_list& list,
                     std::vector<std::string>& warnings, std::string& problem) {
    return read_visit_list_file(lab_path(lab_dir, visit_log_file), records, list, warnings, problem);
}

// For out/all.dat this looks for out/all-visits.csv and falls back to out/visits.csv. A register
// named people.dat goes straight to visits.csv. The error_code form of exists does not throw; a
// failed lookup counts as not there.
std::string visit_list_of_register(const std::string& people_path) {
    const std::filesystem::path p(people_path);
    const std::string dir = p.parent_path().string();
    if (p.filename() != people_file) {
        const std::string own = lab_path(dir, p.stem().string() + "-" + visit_log_file);
        std::error_code ec;
        if (std::filesystem::exists(own, ec)) return own;
    }
    return lab_path(dir, visit_log_file);
}

namespace {
// The station's columns of a begun row: version to scale, then those added
// at the end of the list since.
std::vector<int> station_columns() {
    std::vector<int> columns;
    for (int c = visit_column_version; c < visit_column_record; ++c) columns.push_back(c);
    for (int c = visit_column_count_least; c < visit_column_count; ++c) columns.push_back(c);
    return columns;
}
}  // namespace

std::vector<std::string> station_column_names() {
    std::vector<std::string> names;
    for (const int c : station_columns()) names.push_back(visit_columns[c]);
    return names;
}

// Gives real cells only if the list was read with keep_begun set; otherwise the begun text is
// empty and so are the cells.
std::vector<std::string> station_cells_of_record(const visit_list& list, size_t record) {
    if (record >= list.visit_of_record.size() || list.visit_of_record[record] < 0) {
        return std::vector<std::string>(station_columns().size());
    }
    const std::vector<std::string> cells = begun_cells(list.visits[size_t(list.visit_of_record[record])]);
    std::vector<std::string> station;
    for (const int c : station_columns()) station.push_back(cells[size_t(c)]);
    return station;
}

bool read_visit_list_file(const std::string& path, const std::vector<person_record>& records, visit_list& list,
                          std::vector<std::string>& warnings, std::string& problem) {
    csv_stream in;
    const bool keep_begun = list.keep_begun;
    // Reset here as well as in read_rows, because a missing file returns before that call and must
    // not leave an earlier list behind.
    list = {};
    list.keep_begun = keep_begun;
    list.visit_of_record.assign(records.size(), -1);
    switch (csv_stream_of_file(in, path, problem)) {
    case read_outcome::missing: return true;
    case read_outcome::unreadable: return false;
    case read_outcome::read: break;
    }
    // read_rows returns from several places without closing the stream, so it is closed here for
    // all of them.
    const bool ok = read_rows(in, records, list, warnings, problem);
    csv_stream_close(in);
    return ok;
}
