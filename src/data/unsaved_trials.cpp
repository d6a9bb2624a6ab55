/*
 * Finds the rows of several files that a log lacks, by comparing whole lines. The files' rows go
 * into a set, the log is streamed past it and matches are noted, and a last pass over the files
 * keeps what was not noted. The results are views into `files`, so those strings must outlive
 * `fresh` and stay unchanged.
 */
#include "data/unsaved_trials.h"

#include <unordered_set>

#include "lab/csv_text.h"
#include "lab/trial_columns.h"

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

int rows_not_in_log(data_file& log, long size, const std::vector<std::string>& files,
                    std::vector<std::vector<std::string_view>>& fresh) {
    fresh.assign(files.size(), {});
    const size_t header = csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count)).size();
    std::vector<std::vector<std::string_view>> rows(files.size());
    std::unordered_set<std::string_view> wanted, there;
    for (size_t i = 0; i < files.size(); ++i) {
        // The header is skipped by its length, not compared; the min keeps substr from throwing on
        // a shorter file, which then has no rows.
        rows[i] = lines_of(std::string_view(files[i]).substr(std::min(header, files[i].size())));
        wanted.insert(rows[i].begin(), rows[i].end());
    }
    // The log's lines (a line at a time: the program's cells hold no line
    // break) that are among the files' rows.
    constexpr size_t piece = 1u << 20;
    std::string buffer, line;
    int error = file_try_seek(log, 0);
    for (long at = 0; error == 0 && at < size;) {
        buffer.resize(size_t(std::min<long>(long(piece), size - at)));
        size_t got = 0;
        error = file_try_read(log, buffer.data(), buffer.size(), got);
        if (error == 0 && got != buffer.size()) error = io_disk_read_error;
        if (error != 0) break;
        at += long(got);
        for (size_t from = 0; from < got;) {
            const size_t lf = buffer.find('\n', from);
            const size_t end = lf == std::string::npos ? got : lf + 1;
            line.append(buffer, from, end - from);
            from = end;
            // The start of a split line waits in `line` for the next piece. At the end of the log
            // it is not looked up, so a row cut short there does not count as held.
            if (lf == std::string::npos) break;
            const auto found = wanted.find(line);
            // The view from `wanted` goes in, as it points into `files`; a view of `line` would
            // not survive its reuse.
            if (found != wanted.end()) there.insert(*found);
            line.clear();
        }
    }
    if (error != 0) return error;
    for (size_t i = 0; i < files.size(); ++i) {
        for (const std::string_view row : rows[i]) {
            if (there.insert(row).second) fresh[i].push_back(row);
        }
    }
    return 0;
}
