// pptb-data merge: the registers of several stations, and visits rescued
// into unsaved-visit files, as one new register.
#include <algorithm>
#include <map>

#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/register_values.h"
#include "lab/register_records.h"
#include "platform/io_errors.h"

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
        const int n = ++visits[counted_text(r.name)];
        r.visit_no = static_cast<int16_t>(std::min(n, 32767));
    }
    return all;
}

int merge_registers(const std::string& out_path, const std::vector<std::string>& inputs, std::ostream& out,
                    std::ostream& err) {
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
    const std::vector<person_record> merged = merged_records(registers);
    if (const int error = write_new_file(out_path, register_bytes(merged))) {
        err << "pptb-data: " << out_path << ": cannot be created: " << io_error_text(error)
            << (error == io_file_exists ? " (merge writes a new file and never replaces one)" : "") << "\n";
        return 2;
    }
    out << out_path << ": " << merged.size() << (merged.size() == 1 ? " visit" : " visits") << " from "
        << inputs.size() << (inputs.size() == 1 ? " file" : " files") << "\n";
    return 0;
}
