// pptb-data's reading of visits.csv on arbitrary bytes, against a register
// of two visits: it never crashes, every link it keeps is to a record that
// is there, of the name the visit began with, and no record is linked twice.
#include <cstdint>
#include <string>
#include <vector>

#include "data/register_values.h"
#include "data/visit_list.h"
#include "fuzz_support.h"
#include "lab/counted_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<person_record> records = [] {
        std::vector<person_record> r(2);
        set_counted_text(r[0].name, "ANNA");
        set_counted_text(r[1].name, "BOB");
        r[0].visit_no = r[1].visit_no = 1;
        return r;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    visit_list list;
    std::vector<std::string> warnings;
    std::string problem;
    if (!visit_list_of_text(text, records, list, warnings, problem)) return 0;
    fuzz::require(list.visit_of_record.size() == records.size(), "one entry per record");
    std::vector<int> links(records.size(), 0);
    for (size_t i = 0; i < list.visits.size(); ++i) {
        const listed_visit& v = list.visits[i];
        fuzz::require(listed_visit_of_id(list, v.id) == long(i), "each visit once by its id");
        if (v.record < 0) continue;
        fuzz::require(size_t(v.record) < records.size(), "a link is to a record that is there");
        fuzz::require(list.visit_of_record[size_t(v.record)] == long(i), "the record knows its visit");
        ++links[size_t(v.record)];
        fuzz::require(station_cells_of_record(list, size_t(v.record)).size() == station_column_names().size(),
                      "the station's cells of a record");
    }
    for (const int n : links) fuzz::require(n <= 1, "no record linked twice");
    return 0;
}
