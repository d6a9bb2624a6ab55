/*
 * Turns one register record and its trial rows into COPY lines for the visit, record, result and
 * trial tables. push_visit_of makes the first three and starts a running hash, add_push_trial
 * carries that hash on through each log row, and finish_push_visit writes it into the visit row,
 * so the three must be called in that order. A value that its column would not take is noted in
 * `refused` while the rows are still built, so a bad cell is known before anything reaches the
 * database.
 */
#include "data/push_rows.h"

#include <cstdio>

#include "data/register_values.h"
#include "lab/register_records.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

namespace {

constexpr uint64_t fnv_start = 1469598103934665603ull;

// With the framing, "ab" then "c" feeds 2:ab1:c and "a" then "bc" feeds 1:a2:bc, so cells that
// shift their boundary change the hash.
void hash_bytes(uint64_t& h, const std::string& bytes) {
    // Each piece with its length in front, so that two pieces never read as one.
    const std::string framed = std::to_string(bytes.size()) + ":" + bytes;
    for (const char c : framed) {
        // Cast first: where char is signed, a byte from 0x80 up would otherwise set the high bits
        // of h as well, and the hash would depend on the platform.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
}

std::string hex64(uint64_t h) {
    // 16 digits and the closing zero fit in 20; %016 keeps leading zeros, so the text has the same
    // length for each hash.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool is_digits(const std::string& s, size_t from, size_t to) {
    // An empty range is no number. This is what turns down "-", "5." and ".5" in the callers.
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// A whole number of at most `digits` digits (integer: 9, bigint: 18).
bool is_whole(const std::string& s, size_t digits) {
    // The sign is not counted. Nine digits stay below 2147483647 and 18 below the bigint limit of
    // about 9.2e18, so what passes fits its column; 1000000000 is turned down although an integer
    // could hold it.
    const size_t from = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() - from <= digits && is_digits(s, from, s.size());
}

// A decimal number as seconds_text writes it.
bool is_decimal(const std::string& s) {
    const size_t from = !s.empty() && s[0] == '-' ? 1 : 0;
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return is_digits(s, from, s.size()) && s.size() - from <= 15;
    return dot - from <= 15 && is_digits(s, from, dot) && is_digits(s, dot + 1, s.size());
}

bool is_date(unsigned y, unsigned m, unsigned d) {
    static const unsigned days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before days[m - 1] is read. February has 29 here, and the next line
    // takes the 29th away outside leap years: 2000 keeps it, 1900 does not.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return false;
    return m != 2 || d < 29 || (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
}

// YYYY-MM-DDTHH:MM:SS, a real moment.
bool is_moment(const std::string& s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
    // Where each number starts; the year has four digits, the others two. After this loop
    // std::stoul meets digits only and cannot throw.
    for (size_t i : {0, 5, 8, 11, 14, 17}) {
        if (!is_digits(s, i, i + (i == 0 ? 4 : 2))) return false;
    }
    const unsigned y = unsigned(std::stoul(s.substr(0, 4))), mo = unsigned(std::stoul(s.substr(5, 2)));
    const unsigned d = unsigned(std::stoul(s.substr(8, 2)));
    return is_date(y, mo, d) && std::stoul(s.substr(11, 2)) < 24 && std::stoul(s.substr(14, 2)) < 60 &&
           std::stoul(s.substr(17, 2)) < 60;
}

void refuse(push_visit& v, const std::string& why) {
    // The first reason stays; later ones are dropped.
    if (v.refused.empty()) v.refused = why;
}

// Checks a cell of a typed column; a refusal names it.
void check_cell(push_visit& v, const std::string& cell, const char* column, bool ok, const std::string& where) {
    // An empty cell passes whatever its type, since copy_line sends it as NULL.
    if (!cell.empty() && !ok) refuse(v, where + column + " '" + cell + "' is not of its column's type");
}

std::string hex_bytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    // The hex form of bytea input. copy_line doubles the backslash and COPY halves it again, so
    // the byte 0x4a travels as \\x4a and arrives as \x4a.
    std::string text = "\\x";
    for (const char c : bytes) {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

}  // namespace

// Unlike hash_bytes it puts no length in front. The result is part of the key of a visit without
// an id, so a change here would give such visits new keys and they would no longer match their
// stored rows.
std::string bytes_hash(const std::string& bytes) {
    uint64_t h = fnv_start;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return hex64(h);
}

std::string copy_line(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += '\t';
        // A cell that really holds the text \N gets its backslash doubled below, so it is not
        // mistaken for this NULL.
        if (cells[i].empty()) {
            line += "\\N";
            continue;
        }
        for (const char c : cells[i]) {
            switch (c) {
            case '\\': line += "\\\\"; break;
            case '\t': line += "\\t"; break;
            case '\n': line += "\\n"; break;
            case '\r': line += "\\r"; break;
            default: line += c;
            }
        }
    }
    line += '\n';
    return line;
}

// Same order as the cells in push_visit_of. content_hash must stay last, because finish_push_visit
// replaces the end of the line.
std::vector<std::string> push_visit_columns() {
    std::vector<std::string> c = {"visit_key", "visit_id", "site",   "record", "visit_no",
                                  "name",      "group",    "age",    "gender", "date"};
    for (const std::string& s : station_column_names()) c.push_back(s);
    c.push_back("content_hash");
    return c;
}

std::vector<std::string> push_record_columns() { return {"visit_key", "bytes"}; }

// push_visit_of also takes the column names for its refusals from here, by index.
std::vector<std::string> push_result_columns() {
    return {"visit_key", "test", "test_order", "setting", "score", "time_s", "left_s", "right_s"};
}

std::vector<std::string> push_trial_columns() {
    std::vector<std::string> c = {"visit_key", "log_at"};
    for (const char* t : trial_columns) c.push_back(t);
    return c;
}

push_visit push_visit_of(const std::vector<person_record>& records, size_t k, const visit_list& list,
                         const std::string& site) {
    const person_record& r = records[k];
    push_visit v;
    v.record = k;
    const std::string bytes = register_bytes({r});
    // Empty when the list has no entry for the record or a negative one.
    const std::string id = k < list.visit_of_record.size() && list.visit_of_record[k] >= 0
                               ? list.visits[size_t(list.visit_of_record[k])].id
                               : std::string();
    // For record 0 without an id the key reads 1:HASH@SITE, so it changes with the record's
    // position, its bytes or the site.
    v.key = id.empty() ? std::to_string(k + 1) + ":" + bytes_hash(bytes) + "@" + site : id;
    if (!is_date(r.year, r.month, r.day)) refuse(v, "its date " + date_text(r) + " is not a date");
    std::vector<std::string> cells = {v.key,        id,           site, std::to_string(k + 1),
                                      std::to_string(r.visit_no), utf8_text(r.name), utf8_text(r.group),
                                      std::to_string(r.age), gender_text(r.gender), date_text(r)};
    const std::vector<std::string> station = station_cells_of_record(list, k);
    cells.insert(cells.end(), station.begin(), station.end());
    // The record's bytes, the id and the station go in first, in this order; a different order
    // would give unchanged visits another hash.
    v.hash_state = fnv_start;
    hash_bytes(v.hash_state, bytes);
    hash_bytes(v.hash_state, id);
    for (const std::string& s : station) hash_bytes(v.hash_state, s);
    cells.push_back("");  // the hash, when the trials are in
    v.visit_row = copy_line(cells);
    v.record_row = copy_line({v.key, hex_bytes(bytes)});
    int order = 0;
    for (const test_facts& test : test_table) {
        ++order;
        // Untested settings get a row too, with its four values NULL.
        for (int setting = 1; setting <= 3; ++setting) {
            const setting_values s = setting_of(r, test.test, setting);
            // At most one of the two holds: d fills score and time_s, t fills left_s and right_s.
            const bool d = s.tested && s.discrimination, t = s.tested && !s.discrimination;
            const std::vector<std::string> row = {v.key,
                                                  test.log_name,
                                                  std::to_string(order),
                                                  std::to_string(setting),
                                                  d ? std::to_string(s.score) : "",
                                                  d ? seconds_text(s.time_s) : "",
                                                  t ? seconds_text(s.left_s) : "",
                                                  t ? seconds_text(s.right_s) : ""};
            // From 5 on are time_s, left_s and right_s, the numeric columns.
            for (size_t i = 5; i < row.size(); ++i) {
                check_cell(v, row[i], push_result_columns()[i].c_str(), is_decimal(row[i]),
                           std::string(test.log_name) + " setting " + std::to_string(setting) + ": ");
            }
            v.result_rows += copy_line(row);
        }
    }
    return v;
}

void add_push_trial(push_visit& v, const std::vector<std::string>& cells, size_t at) {
    // The key and the offset come before the log's own cells, hence the 2 in the index and size
    // below.
    std::vector<std::string> row = {v.key, std::to_string(at)};
    row.insert(row.end(), cells.begin(), cells.end());
    row.resize(2 + size_t(trial_column_count));  // a row from before the ids: visit_id empty
    const std::string where = "trials.csv byte " + std::to_string(at) + ": ";
    check_cell(v, cells[column_visit_start], "visit_start", is_moment(cells[column_visit_start]), where);
    for (const trial_column c : {column_age, column_setting, column_trial, column_fore_period_ms}) {
        check_cell(v, cells[size_t(c)], trial_columns[c], is_whole(cells[size_t(c)], 9), where);
    }
    for (const trial_column c : {column_count, column_onset_to_seen_us}) {
        check_cell(v, cells[size_t(c)], trial_columns[c], is_whole(cells[size_t(c)], 18), where);
    }
    // Taken from the padded row, so a 17-cell row hashes like an 18-cell one with an empty
    // visit_id. The offset is left out: rows that only move within the log keep the hash, rows
    // that change order do not.
    for (size_t i = 0; i < size_t(trial_column_count); ++i) hash_bytes(v.hash_state, row[2 + i]);
    v.trial_rows += copy_line(row);
    ++v.trials;
}

// The visit row ends in \N and a newline, three characters, which are cut and replaced by the
// hash. Call it once for a visit: a second call would cut into the hash itself.
void finish_push_visit(push_visit& v) {
    v.hash = hex64(v.hash_state);
    // The visit row's last cell, left NULL until now.
    v.visit_row.resize(v.visit_row.size() - 3);
    v.visit_row += v.hash + "\n";
}
