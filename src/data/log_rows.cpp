/*
 * Interprets rows of the trial log already split into cells, in two widths: the present one, and
 * the older one that lacks the visit id at the end. A row should pass usable_log_row before
 * log_visit_key, which indexes its first cells unchecked. The key, or its shorter hash, then tells
 * which rows belong to one visit.
 */
#include "data/log_rows.h"

#include <functional>

#include "data/register_values.h"
#include "lab/trial_columns.h"

std::string first_log_day(const std::vector<std::vector<std::string>>& identities) {
    std::string first;
    for (const std::vector<std::string>& id : identities) {
        if (id.empty() || id[0].size() < 10) continue;
        // Dates written year first sort as text, so the visits may come in any order.
        if (first.empty() || id[0].compare(0, 10, first) < 0) first = id[0].substr(0, 10);
    }
    return first;
}

bool expected_in_log(const person_record& r, const std::string& first_day) {
    // Without the empty test every date would compare as later than "".
    return !first_day.empty() && date_text(r) >= first_day;
}

const std::vector<std::string>& log_header_cells() {
    static const std::vector<std::string> header(trial_columns, trial_columns + trial_column_count);
    return header;
}

bool is_log_header(const std::vector<std::string>& cells) {
    static const std::vector<std::string> before_ids(trial_columns, trial_columns + column_visit_id);
    return cells == log_header_cells() || cells == before_ids;
}

const std::string& row_visit_id(const std::vector<std::string>& cells) {
    // Static, because a reference to it is returned.
    static const std::string none;
    return cells.size() > size_t(column_visit_id) ? cells[column_visit_id] : none;
}

void log_visit_key(const std::vector<std::string>& cells, std::string& key) {
    key.clear();
    auto add = [&key](const std::string& cell) {
        // The length before each cell keeps the borders: "ab", "c" gives 2:ab1:c, but "a", "bc"
        // gives 1:a2:bc.
        key += std::to_string(cell.size());
        key += ':';
        key += cell;
    };
    for (int i = 0; i < column_test; ++i) add(cells[size_t(i)]);
    add(row_visit_id(cells));
}

visit_key_hash hash_of_visit_key(const std::string& key) {
    uint64_t b = 14695981039346656037ull;  // FNV-1a
    // The cast keeps a negative char from being widened with its sign into the upper bits.
    for (const char c : key) b = (b ^ uint8_t(c)) * 1099511628211ull;
    return {uint64_t(std::hash<std::string>{}(key)), b};
}

bool usable_log_row(const std::vector<std::string>& cells, size_t line, std::vector<std::string>& warnings) {
    // Tested before the width, which a repeated header would pass.
    if (is_log_header(cells)) {
        warnings.push_back("line " + std::to_string(line) + ": the header again (two logs put one after the other), left out");
        return false;
    }
    // A row from before the visit ids lacks the last cell.
    if (cells.size() != size_t(trial_column_count) && cells.size() != size_t(column_visit_id)) {
        warnings.push_back("line " + std::to_string(line) + ": " + std::to_string(cells.size()) + " cells instead of " +
                           std::to_string(trial_column_count) + ", left out");
        return false;
    }
    return true;
}
