/*
 * Carries the visit lists of several labs over into a merged register, in two passes. The first
 * reads each lab's list once and notes, per input and record, the visit id and its trial row
 * count, along with the paths of the lists. Once the caller has merged the records, the second
 * pass reads those same lists again and writes their rows with the new record numbers. The second
 * pass relies on the first: it takes its paths and ids from there and does not check the headers
 * again.
 */
#include "data/visits_merge.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "data/csv_stream.h"
#include "data/lab_files.h"
#include "data/visit_list.h"
#include "lab/csv_text.h"
#include "lab/register_records.h"
#include "lab/visit_columns.h"

namespace {

// The file a rescued row names: a name in its lab, or a path outside it.
std::string rescue_path(const std::string& list_path, const std::string& rescued_in) {
    if (!rescued_in.empty() && rescued_in[0] == '/') return same_path(rescued_in);
    return same_path(lab_path(directory_of(list_path), rescued_in));
}

using id_bits = visit_id_bits;
using id_bits_hash = visit_id_bits_hash;

id_bits bits_of_id(std::string_view id) { return bits_of_visit_id(id); }

using id_set = std::unordered_set<id_bits, id_bits_hash>;

}  // namespace

bool read_merge_visit_ids(const std::vector<std::string>& inputs, const std::vector<std::vector<person_record>>& registers,
                          merge_visit_ids& visits, std::string& problem) {
    visits = {};
    visits.ids.resize(inputs.size());
    visits.trial_rows.resize(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        visits.ids[i].assign(registers[i].size(), std::string());
        // An empty id and -1 stay for each record that no list accounts for.
        visits.trial_rows[i].assign(registers[i].size(), -1);
    }
    std::vector<std::string> dirs, paths;
    for (const std::string& input : inputs) paths.push_back(same_path(input));
    std::vector<std::pair<size_t, listed_visit>> rescued;  // per list read: its rescued visits
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string dir = same_path(directory_of(inputs[i]));
        // Inputs from one directory share its visits.csv, which is read for the first of them
        // alone; a second reading would repeat its warnings and rows.
        if (std::find(dirs.begin(), dirs.end(), dir) != dirs.end()) continue;
        dirs.push_back(dir);
        // The lab's people.dat among the inputs: its stored rows are checked
        // against it, and give its records their ids.
        long people = -1;
        for (size_t j = 0; j < inputs.size() && people < 0; ++j) {
            if (paths[j] == same_path(lab_path(directory_of(inputs[i]), people_file))) people = long(j);
        }
        const std::string list_path = lab_path(directory_of(inputs[i]), visit_log_file);
        visit_list list;
        list.keep_begun = false;  // the ids and rescue files alone
        std::vector<std::string> warnings;
        static const std::vector<person_record> none;
        // Without the lab's people.dat among the inputs the list is checked against an empty
        // register: its visits are still read, but none is joined to a record.
        if (!read_visit_list(directory_of(inputs[i]), people >= 0 ? registers[size_t(people)] : none, list, warnings,
                             problem)) {
            problem = list_path + ": cannot be read: " + problem;
            return false;
        }
        for (const std::string& w : warnings) visits.warnings.push_back(list_path + " " + w);
        if (list.visits.empty()) continue;
        if (people >= 0) {
            std::vector<std::string> ids = record_visit_ids(list);
            ids.resize(registers[size_t(people)].size());  // one per record
            visits.ids[size_t(people)] = std::move(ids);
            std::vector<long>& rows = visits.trial_rows[size_t(people)];
            for (size_t k = 0; k < rows.size() && k < list.visit_of_record.size(); ++k) {
                if (list.visit_of_record[k] >= 0) rows[k] = list.visits[size_t(list.visit_of_record[k])].trial_rows;
            }
        }
        visits.lists.push_back(list_path);
        visits.register_of_list.push_back(people);
        for (listed_visit& v : list.visits) {
            // The index is that of the list just added; it is needed later because a relative
            // rescue name is resolved from that list's directory. The visit can be moved out, as
            // `list` ends with this round.
            if (!v.rescued_in.empty()) rescued.emplace_back(visits.lists.size() - 1, std::move(v));
        }
    }
    // A rescued-visit file of one visit, given as an input: the visit rescued into it.
    for (const auto& [l, v] : rescued) {
        {
            const std::string file = rescue_path(visits.lists[l], v.rescued_in);
            for (size_t i = 0; i < inputs.size(); ++i) {
                // Only a register of exactly one record can be matched this way: the row names the
                // file but no record in it, so among several the visit's own could not be told.
                if (paths[i] != file || registers[i].size() != 1) continue;
                visits.ids[i][0] = v.id;
                visits.trial_rows[i][0] = v.trial_rows;
            }
        }
    }
    return true;
}

bool merged_visit_list(const merge_visit_ids& visits, const std::vector<input_record>& merged_from,
                       const std::vector<person_record>& merged, bool keep_repeated, staged_output& text,
                       std::string& problem) {
    const std::vector<std::string> header(visit_columns, visit_columns + visit_column_count);
    merge_stage_add(text, csv_row(header));
    // Each id's record in the merged register.
    std::unordered_map<id_bits, size_t, id_bits_hash> merged_of_id;
    for (size_t m = 0; m < merged_from.size(); ++m) {
        const std::string& id = visits.ids[merged_from[m].input][merged_from[m].index];
        // If an id occurs on several merged records, emplace keeps the first, and the visit's end
        // row will name that one.
        if (is_visit_id(id)) merged_of_id.emplace(bits_of_id(id), m);
    }
    // Filled after a whole list is done. Thus a visit in two labs' lists is written from the first
    // one, unless `keep_repeated`, while begun rows repeated within one list all pass.
    id_set begun_before, ended_before;  // in the lists before
    for (const std::string& path : visits.lists) {
        csv_stream in;
        if (csv_stream_of_file(in, path, problem) != read_outcome::read) {
            problem = path + ": cannot be read: " + (problem.empty() ? "no such file" : problem);
            return false;
        }
        id_set begun, ended;
        std::vector<std::string> cells;
        size_t line = 0;
        csv_next got = next_csv_row(in, cells, line, problem);  // the header, checked by the first reading
        for (; got == csv_next::row;) {
            // Reading at the top of the loop drops the header row fetched before it, and an empty
            // list never enters the loop.
            got = next_csv_row(in, cells, line, problem);
            if (got != csv_next::row) break;
            if (!visit_row_cells(cells) || !is_visit_id(cells[visit_column_id])) continue;
            const id_bits id = bits_of_id(cells[visit_column_id]);
            const std::string& event = cells[visit_column_event];
            if (event == visit_begun) {
                // A begun row is written whether or not its visit has a record in the merged
                // register.
                if (!keep_repeated && begun_before.count(id) != 0) continue;
                begun.insert(id);
                merge_stage_add(text, csv_row(cells));
                continue;
            }
            if (event != visit_stored && event != visit_rescued) continue;
            // Within one list a visit gets one end row even with `keep_repeated`: for a rescued
            // row followed by a stored one, the first that is written counts and the other is
            // dropped.
            if ((!keep_repeated && ended_before.count(id) != 0) || ended.count(id) != 0) continue;
            const auto found = merged_of_id.find(id);
            if (found != merged_of_id.end()) {
                // In the merged register: stored there, under its new number.
                cells[visit_column_event] = visit_stored;
                cells[visit_column_record] = std::to_string(found->second + 1);
                cells[visit_column_visit_no] = std::to_string(merged[found->second].visit_no);  // rescued_in stays
            } else if (event == visit_stored) {
                continue;  // its record is not in the merge, or was left out as stored twice
            }
            // Reached also by a rescued row whose visit is not in the merge; it is written with
            // its event and file name as they were.
            ended.insert(id);
            merge_stage_add(text, csv_row(cells));
        }
        // Closed before the fault is looked at, so that both ways out of the loop release the
        // stream.
        csv_stream_close(in);
        if (got == csv_next::fault) {
            problem = path + ": " + problem;
            return false;
        }
        begun_before.insert(begun.begin(), begun.end());
        ended_before.insert(ended.begin(), ended.end());
    }
    return true;
}
