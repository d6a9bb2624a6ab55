// Files of a scratch lab for the register tool's tests: read whole, written
// whole, people.dat's bytes of some records, a log as older versions
// wrote it, and the register tool run on them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "data/data_tool.h"
#include "lab/csv_text.h"
#include "lab/person_record.h"
#include "lab/trial_columns.h"

inline std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}
// The register tool run on the scratch lab: its exit code and what it wrote.
struct tool_result {
    int code;
    std::string out, err;
};
inline tool_result tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = data_tool(args, out, err);
    return {code, out.str(), err.str()};
}

inline std::string bytes_of(const std::vector<person_record>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(person_record));
}

// The lab's trials.csv as a version before the visit ids wrote it (no
// visit_id column), and no visits.csv.
inline void log_before_ids(const std::string& lab) {
    csv rows = read_back(file_text(lab + "/trials.csv"));
    std::string text;
    for (std::vector<std::string>& row : rows) {
        if (row.size() == size_t(trial_column_count)) row.pop_back();
        text += csv_row(row);
    }
    write_file(lab + "/trials.csv", text);
    std::filesystem::remove(lab + "/visits.csv");
}
