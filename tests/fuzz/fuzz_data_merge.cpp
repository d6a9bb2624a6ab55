// pptb-data merge of two damaged registers: byte 0 times 206 bytes (as far
// as the input goes) are the first register, the rest the second. The
// merge keeps every record, orders them by date and numbers each visit
// 1 + the records of its name before it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/data_tool.h"
#include "fuzz_support.h"
#include "lab/register_records.h"

// As append_visit compares names: the same length and the same bytes.
static bool same_name(const string25& a, const string25& b) {
    const int n = counted_length(a);
    return n == counted_length(b) && std::memcmp(a.chars, b.chars, static_cast<size_t>(n)) == 0;
}

static std::vector<person_record> records_of(const uint8_t* data, size_t size) {
    std::vector<person_record> records(size / sizeof(person_record));
    if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(person_record));
    return records;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t first = std::min<size_t>(size - 1, size_t(data[0]) * sizeof(person_record));
    const auto a = records_of(data + 1, first);
    const auto b = records_of(data + 1 + first, size - 1 - first);
    const auto merged = merged_records({a, b});
    fuzz::require(merged.size() == a.size() + b.size(), "every record kept");
    for (size_t k = 0; k < merged.size(); ++k) {
        const person_record& r = merged[k];
        if (k > 0) {
            const person_record& p = merged[k - 1];
            const auto date = [](const person_record& x) {
                return (uint64_t(x.year) << 32) | (uint64_t(x.month) << 16) | x.day;
            };
            fuzz::require(date(p) <= date(r), "ordered by date");
        }
        int visits = 1;
        for (size_t j = 0; j < k; ++j) visits += same_name(merged[j].name, r.name);
        fuzz::require(r.visit_no == std::min(visits, visit_no_max), "visits counted as append_visit counts them");
    }
    return 0;
}
