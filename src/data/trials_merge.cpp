/*
 * Streams several trial logs into one staged output under a single header. Each usable row becomes
 * CSV text and waits in one pending slot until the following read shows that its line was
 * complete. Which visits to leave out is decided by hashes of their keys, gathered per log and
 * added to the earlier ones after that log's last row. A log that cannot be read or has the wrong
 * first line ends the merge, with the rows of the logs before it already staged.
 */
#include "data/trials_merge.h"

#include <unordered_map>
#include <unordered_set>

#include "data/csv_stream.h"
#include "data/trials_join.h"
#include "lab/csv_text.h"

namespace {

using key_hash = visit_key_hash;
using key_hash_of = visit_key_hash_of;

key_hash hash_of_key(const std::string& key) { return hash_of_visit_key(key); }

}  // namespace

bool merge_trial_logs(const std::vector<std::string>& paths, bool keep_repeated, staged_output& merged,
                      std::vector<std::string>& warnings, std::string& problem) {
    merge_stage_add(merged, csv_row(log_header_cells()));
    std::unordered_set<key_hash, key_hash_of> earlier;  // the visits of the logs before
    for (const std::string& path : paths) {
        csv_stream in;
        std::string why;
        if (csv_stream_of_file(in, path, why) != read_outcome::read) {
            problem = path + ": cannot be read: " + (why.empty() ? "no such file" : why);
            return false;
        }
        std::vector<std::string> cells, row_warnings;
        size_t line = 0;
        const csv_next first = next_csv_row(in, cells, line, why);
        // The header is already in the output, so a log without any line adds nothing and is no
        // error.
        if (first == csv_next::end) {
            csv_stream_close(in);
            continue;  // an empty log
        }
        if (first == csv_next::fault || !is_log_header(cells)) {
            problem = path + ": " + (first == csv_next::fault ? why : "the first line is not the header of trials.csv");
            csv_stream_close(in);
            return false;
        }
        // `mine` stays apart from `earlier` while the log is read: were a visit put there at its
        // first row, its second row in the same log would count as repeated.
        std::unordered_set<key_hash, key_hash_of> skipped, mine;  // visits left out, taken
        size_t skipped_rows = 0;
        std::string key, pending;
        size_t pending_line = 0;
        for (;;) {
            const csv_next got = next_csv_row(in, cells, line, why);
            if (got == csv_next::fault) {
                problem = path + ": " + why;
                csv_stream_close(in);
                return false;
            }
            if (got == csv_next::end) break;
            // A row is taken once the next one shows that it was ended.
            if (!pending.empty()) merge_stage_add(merged, pending);
            pending.clear();
            // The pending slot is already empty here, so an unusable last row leaves nothing to
            // write after the loop.
            if (!usable_log_row(cells, line, row_warnings)) continue;
            log_visit_key(cells, key);
            const key_hash hash = hash_of_key(key);
            if (!keep_repeated && earlier.count(hash) != 0) {
                skipped.insert(hash);
                ++skipped_rows;
                continue;
            }
            mine.insert(hash);
            // The added cells are empty, which gives an old row as many cells as the header has.
            if (cells.size() < size_t(trial_column_count)) cells.resize(trial_column_count);  // from before the ids
            pending = csv_row(cells);
            pending_line = line;
        }
        if (in.last_line_ended) {
            merge_stage_add(merged, pending);
        } else if (!pending.empty()) {
            row_warnings.push_back("line " + std::to_string(pending_line) + ": no line end (the log was cut short), left out");
        }
        csv_stream_close(in);
        for (const std::string& w : row_warnings) warnings.push_back(path + " " + w);
        if (!skipped.empty()) {
            const size_t rows = skipped_rows;
            warnings.push_back(path + ": " + std::to_string(skipped.size()) + " visit" + (skipped.size() == 1 ? "" : "s") +
                               " (" + std::to_string(rows) + " rows) already in an earlier log, left out");
        }
        earlier.insert(mine.begin(), mine.end());
    }
    return true;
}
