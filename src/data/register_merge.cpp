// pptb-data merge: the registers of several stations, and visits rescued
// into unsaved-visit files, as one new register.
#include <algorithm>
#include <map>

#include <filesystem>

#include "data/csv_stream.h"
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/register_values.h"
#include "data/repeated_visits.h"
#include "data/trials_merge.h"
#include "lab/register_records.h"
#include "lab/trial_columns.h"
#include "base/files.h"
#include "base/io_errors.h"

namespace {

std::string directory_of(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// The directory as one name, whatever way it was written.
std::string same_directory(const std::string& dir) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(dir, ec);
    return ec ? dir : p.string();
}

}  // namespace

std::vector<person_record> merged_records(const std::vector<std::vector<person_record>>& inputs) {
    std::vector<person_record> all;
    for (const auto& input : inputs) all.insert(all.end(), input.begin(), input.end());
    std::stable_sort(all.begin(), all.end(), [](const person_record& a, const person_record& b) {
        const uint16_t ya = a.year, yb = b.year, ma = a.month, mb = b.month, da = a.day, db = b.day;
        if (ya != yb) return ya < yb;
        if (ma != mb) return ma < mb;
        return da < db;
    });
    // As append_visit numbers a visit: 1 + the records of the same name before it.
    std::map<std::string, int> visits;
    for (person_record& r : all) {
        r.visit_no = visit_number(++visits[counted_text(r.name)]);
    }
    return all;
}

int merge_registers(const std::string& out_path, const std::vector<std::string>& inputs, std::ostream& out,
                    std::ostream& err, bool keep_repeated) {
    std::vector<std::vector<person_record>> registers;
    for (const std::string& path : inputs) {
        std::string bytes;
        if (!read_input(path, bytes, err)) return 2;
        size_t left_over = 0;
        registers.push_back(register_records(bytes, left_over));
        if (left_over != 0) {
            err << "pptb-data: " << path << ": the last " << left_over
                << " bytes are not a whole record; nothing is merged (see pptb-data check)\n";
            return 2;
        }
    }
    // A visit stored twice (on two stations, or a register merged again) is
    // merged once.
    size_t skipped = 0;
    if (!keep_repeated) {
        std::vector<person_record> all;
        for (const auto& input : registers) all.insert(all.end(), input.begin(), input.end());
        const std::vector<long> repeated = repeated_visits(all);
        size_t k = 0;
        for (auto& input : registers) {
            std::vector<person_record> kept;
            for (const person_record& r : input) {
                if (repeated[k] < 0) {
                    kept.push_back(r);
                } else {
                    ++skipped;
                    err << "pptb-data: " << inputs[&input - registers.data()] << ": " << utf8_text(r.name) << ", "
                        << date_text(r) << ": the same visit (name, date and results) is merged already; left out\n";
                }
                ++k;
            }
            input = std::move(kept);
        }
    }
    const std::vector<person_record> merged = merged_records(registers);

    // The trial logs beside the inputs, each directory once.
    std::vector<std::string> logs, seen;
    for (const std::string& path : inputs) {
        const std::string dir = directory_of(path), same = same_directory(dir);
        if (std::find(seen.begin(), seen.end(), same) != seen.end()) continue;
        seen.push_back(same);
        const std::string log = lab_path(dir, trial_log_file);
        // Opened, not only looked for: a log that cannot be told apart from
        // none must not be left out of the merge.
        csv_stream probe;
        std::string problem;
        const read_outcome there = csv_stream_of_file(probe, log, problem);
        csv_stream_close(probe);
        if (there == read_outcome::unreadable) {
            err << "pptb-data: " << log << ": cannot be read: " << problem << "; nothing is merged\n";
            return 2;
        }
        if (there == read_outcome::read) logs.push_back(log);
    }
    const std::string out_dir = directory_of(out_path), out_log = lab_path(out_dir, trial_log_file);
    bool write_log = !logs.empty();
    if (write_log && file_exists(out_log.c_str())) {
        if (logs.size() == 1 && same_directory(directory_of(logs[0])) == same_directory(out_dir)) {
            write_log = false;  // the only log is the one beside OUT: it stays as it is
        } else {
            err << "pptb-data: " << out_log << ": exists; merge writes the merged trial log as a new file beside OUT "
                << "(give OUT in a new directory)\n";
            return 2;
        }
    }
    std::string log_text;
    if (write_log) {
        std::vector<std::string> warnings;
        std::string problem;
        if (!merge_trial_logs(logs, keep_repeated, log_text, warnings, problem)) {
            err << "pptb-data: " << problem << "; nothing is merged\n";
            return 2;
        }
        for (const std::string& w : warnings) err << "pptb-data: " << w << "\n";
    }

    if (const int error = write_new_file(out_path, register_bytes(merged))) {
        err << "pptb-data: " << out_path << ": cannot be created: " << io_error_text(error)
            << (error == io_file_exists ? " (merge writes a new file and never replaces one)" : "") << "\n";
        return 2;
    }
    if (const int error = write_log ? write_new_file(out_log, log_text) : 0) {
        err << "pptb-data: " << out_log << ": cannot be created: " << io_error_text(error) << "; " << out_path
            << " is removed again, nothing is merged\n";
        file_remove(out_path.c_str());
        return 2;
    }
    out << out_path << ": " << merged.size() << (merged.size() == 1 ? " visit" : " visits") << " from "
        << inputs.size() << (inputs.size() == 1 ? " file" : " files");
    if (skipped) out << ", " << skipped << (skipped == 1 ? " visit" : " visits") << " stored twice left out";
    out << "\n";
    if (write_log) out << out_log << ": the trial logs of " << logs.size() << (logs.size() == 1 ? " lab" : " labs") << "\n";
    return 0;
}
