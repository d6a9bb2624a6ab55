// pptb-data trials on a damaged trial log: byte 0 is the number of 206-byte
// records (mod 8) of people.dat that follow it, the rest is trials.csv.
// Whatever the log holds, the joined text reads back with the record, the
// visit number and the log's columns in every row.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/csv_read.h"
#include "data/data_tool.h"
#include "fuzz_support.h"
#include "lab/trial_columns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t n = data[0] % 8;
    if (1 + n * sizeof(person_record) > size) n = (size - 1) / sizeof(person_record);
    std::vector<person_record> records(n);
    if (n > 0) std::memcpy(records.data(), data + 1, n * sizeof(person_record));
    const size_t log_at = 1 + n * sizeof(person_record);
    const std::string log(reinterpret_cast<const char*>(data) + log_at, size - log_at);
    std::string joined, problem;
    std::vector<std::string> warnings;
    if (!joined_trials_text(log, records, joined, warnings, problem)) return 0;
    csv_rows rows;
    bool ended = false;
    fuzz::require(read_csv(joined, rows, ended, problem) && ended && !rows.empty(), "the CSV reads back whole");
    for (const auto& row : rows) fuzz::require(row.size() == 2 + size_t(trial_column_count), "20 cells a row");
    return 0;
}
