// pptb-data csv and list on a damaged register: the input is people.dat.
// The CSV must read back as one header and fifteen rows per
// whole record.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/csv_read.h"
#include "data/data_tool.h"
#include "data/visit_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<person_record> records(size / sizeof(person_record));
    if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(person_record));
    const std::string text = register_csv_text(records);
    register_table_text(records);
    csv_rows rows;
    bool ended = false;
    std::string problem;
    fuzz::require(read_csv(text, rows, ended, problem) && ended, "the CSV reads back whole");
    fuzz::require(rows.size() == 1 + 15 * records.size(), "a header and 15 rows a record");
    for (const auto& row : rows) fuzz::require(row.size() == rows[0].size(), "as many cells a row as the header");
    fuzz::require(rows[0].size() == 13 + 1 + station_column_names().size(), "the results, the visit id, its station");
    return 0;
}
