// pptb-data merge: the registers of several stations, and visits rescued
// into unsaved-visit files, as one new register.
#include <algorithm>
#include <map>

#include <filesystem>

#include "data/csv_stream.h"
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/merge_staging.h"
#include "data/register_values.h"
#include "data/repeated_visits.h"
#include "data/trials_merge.h"
#include "data/visits_merge.h"
#include "lab/register_records.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "base/directories.h"
#include "base/files.h"
#include "base/io_errors.h"


namespace {

// The records of all inputs by date, each input's order kept within a day.
std::vector<input_record> merged_order(const std::vector<std::vector<person_record>>& inputs) {
    std::vector<input_record> order;
    for (size_t i = 0; i < inputs.size(); ++i) {
        for (size_t k = 0; k < inputs[i].size(); ++k) order.push_back({i, k});
    }
    std::stable_sort(order.begin(), order.end(), [&inputs](const input_record& x, const input_record& y) {
        const person_record& a = inputs[x.input][x.index];
        const person_record& b = inputs[y.input][y.index];
        const uint16_t ya = a.year, yb = b.year, ma = a.month, mb = b.month, da = a.day, db = b.day;
        if (ya != yb) return ya < yb;
        if (ma != mb) return ma < mb;
        return da < db;
    });
    return order;
}

std::vector<person_record> records_in_order(const std::vector<std::vector<person_record>>& inputs,
                                            const std::vector<input_record>& order) {
    std::vector<person_record> all;
    for (const input_record& at : order) all.push_back(inputs[at.input][at.index]);
    // As append_visit numbers a visit: 1 + the records of the same name before it.
    std::map<std::string, int> visits;
    for (person_record& r : all) {
        r.visit_no = visit_number(++visits[counted_text(r.name)]);
    }
    return all;
}

}  // namespace

std::vector<person_record> merged_records(const std::vector<std::vector<person_record>>& inputs) {
    return records_in_order(inputs, merged_order(inputs));
}

int merge_registers(const std::string& out_path, const std::vector<std::string>& inputs, std::ostream& out,
                    std::ostream& err, bool keep_repeated) {
    // What a merge into the same directory that was killed half-way left
    // (its logs linked without its register) must not block this one.
    merge_clean_leftovers(directory_of(out_path));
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
    // Each record's visit, from the visits.csv beside its input.
    merge_visit_ids visits;
    {
        std::string problem;
        if (!read_merge_visit_ids(inputs, registers, visits, problem)) {
            err << "pptb-data: " << problem << "; nothing is merged\n";
            return 2;
        }
        for (const std::string& w : visits.warnings) err << "pptb-data: " << w << "\n";
    }
    // A visit stored twice (on two stations, or a register merged again) is
    // merged once: the same visit id, or, without one, the same name, date
    // and results.
    size_t skipped = 0;
    if (!keep_repeated) {
        const std::vector<long> repeated = repeated_visits_of(registers, visits.ids);
        size_t k = 0;
        for (size_t i = 0; i < registers.size(); ++i) {
            size_t kept = 0;
            for (size_t j = 0; j < registers[i].size(); ++j, ++k) {
                const person_record& r = registers[i][j];
                if (repeated[k] < 0) {
                    registers[i][kept] = r;
                    visits.ids[i][kept].swap(visits.ids[i][j]);
                    ++kept;
                    continue;
                }
                ++skipped;
                err << "pptb-data: " << inputs[i] << ": " << utf8_text(r.name) << ", " << date_text(r)
                    << (visits.ids[i][j].empty() ? ": the same visit (name, date and results)"
                                                 : ": the same visit (its id)")
                    << " is merged already; left out\n";
            }
            registers[i].resize(kept);
            visits.ids[i].resize(kept);
        }
    }
    const std::vector<input_record> order = merged_order(registers);
    const std::vector<person_record> merged = records_in_order(registers, order);
    std::vector<std::vector<person_record>>().swap(registers);  // `merged` holds them now

    // The trial logs beside the inputs, each directory once.
    std::vector<std::string> logs, seen;
    for (const std::string& path : inputs) {
        const std::string dir = directory_of(path), same = same_path(dir);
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
        if (logs.size() == 1 && same_path(directory_of(logs[0])) == same_path(out_dir)) {
            write_log = false;  // the only log is the one beside OUT: it stays as it is
        } else {
            err << "pptb-data: " << out_log << ": exists; merge writes the merged trial log as a new file beside OUT "
                << "(give OUT in a new directory)\n";
            return 2;
        }
    }
    // The list of visits beside OUT. In the lab of the only list (a merge
    // of a lab's rescued visits into a new register beside its people.dat)
    // the list keeps its name and the merged one, numbered as OUT, goes
    // beside it, to be put in its place together with OUT.
    std::string out_list = lab_path(out_dir, visit_log_file);
    const bool write_list = !visits.lists.empty();
    if (write_list && file_exists(out_list.c_str())) {
        if (visits.lists.size() == 1 && same_path(directory_of(visits.lists[0])) == same_path(out_dir)) {
            const std::string stem = std::filesystem::path(out_path).stem().string();
            out_list = lab_path(out_dir, stem + "-" + visit_log_file);
        } else {
            err << "pptb-data: " << out_list << ": exists; merge writes the merged visits as a new file beside OUT "
                << "(give OUT in a new directory)\n";
            return 2;
        }
    }
    // Written whole into a staging directory beside OUT, then linked in:
    // the logs first, OUT last. Until OUT is linked nothing is merged, and
    // every output linked so far is unlinked again.
    const std::string exists_hint = " (merge writes a new file and never replaces one)";
    auto register_failed = [&](int error) {
        err << "pptb-data: " << out_path << ": cannot be created: " << new_file_error_text(error)
            << (error == io_file_exists ? exists_hint : "") << "\n";
    };
    auto log_failed = [&](int error) {
        err << "pptb-data: " << out_log << ": cannot be created: " << new_file_error_text(error) << "; " << out_path
            << " is removed again, nothing is merged\n";
    };
    auto list_failed = [&](int error) {
        err << "pptb-data: " << out_list << ": cannot be created: " << new_file_error_text(error)
            << (error == io_file_exists ? exists_hint : "") << "; " << out_path
            << (write_log ? " and " + out_log : std::string()) << " are removed again, nothing is merged\n";
    };
    if (file_exists(out_path.c_str()) || directory_exists(out_path.c_str())) {
        register_failed(io_file_exists);
        return 2;
    }
    merge_staging stage;
    if (const int error = merge_stage_begin(stage, out_dir)) {
        register_failed(error);
        return 2;
    }
    int error = 0;
    {
        // The register a block of records at a time.
        staged_output o;
        error = merge_stage_open(stage, out_path, true, o);
        constexpr size_t block = 4096;
        for (size_t k = 0; error == 0 && k < merged.size(); k += block) {
            const size_t n = std::min(block, merged.size() - k);
            merge_stage_add(o, std::string(reinterpret_cast<const char*>(&merged[k]), n * sizeof(person_record)));
        }
        if (error == 0) error = merge_stage_close(stage, o);
        if (error != 0) register_failed(error);
    }
    if (error == 0 && write_log) {
        staged_output o;
        if ((error = merge_stage_open(stage, out_log, false, o)) != 0) {
            log_failed(error);
        } else {
            std::vector<std::string> warnings;
            std::string problem;
            if (!merge_trial_logs(logs, keep_repeated, o, warnings, problem)) {
                err << "pptb-data: " << problem << "; nothing is merged\n";
                merge_stage_drop(o);
                merge_stage_abandon(stage);
                return 2;
            }
            for (const std::string& w : warnings) err << "pptb-data: " << w << "\n";
            if ((error = merge_stage_close(stage, o)) != 0) log_failed(error);
        }
    }
    if (error == 0 && write_list) {
        staged_output o;
        if ((error = merge_stage_open(stage, out_list, false, o)) != 0) {
            list_failed(error);
        } else {
            std::string problem;
            if (!merged_visit_list(visits, order, merged, keep_repeated, o, problem)) {
                err << "pptb-data: " << problem << "; nothing is merged\n";
                merge_stage_drop(o);
                merge_stage_abandon(stage);
                return 2;
            }
            if ((error = merge_stage_close(stage, o)) != 0) list_failed(error);
        }
    }
    if (error == 0 && write_log && (error = merge_stage_link(stage, out_log, false)) != 0) log_failed(error);
    if (error == 0 && write_list && (error = merge_stage_link(stage, out_list, false)) != 0) list_failed(error);
    if (error == 0 && (error = merge_stage_link(stage, out_path, true)) != 0) register_failed(error);
    if (error != 0) {
        merge_stage_abandon(stage);
        return 2;
    }
    merge_stage_end(stage);
    out << out_path << ": " << merged.size() << (merged.size() == 1 ? " visit" : " visits") << " from "
        << inputs.size() << (inputs.size() == 1 ? " file" : " files");
    if (skipped) out << ", " << skipped << (skipped == 1 ? " visit" : " visits") << " stored twice left out";
    out << "\n";
    if (write_log) out << out_log << ": the trial logs of " << logs.size() << (logs.size() == 1 ? " lab" : " labs") << "\n";
    if (write_list) {
        out << out_list << ": the visits of " << visits.lists.size() << (visits.lists.size() == 1 ? " lab" : " labs");
        if (out_list != lab_path(out_dir, visit_log_file)) out << ", numbered as " << out_path << ": put it in place of "
                                                               << visit_log_file << " together with it";
        out << "\n";
    }
    return 0;
}
