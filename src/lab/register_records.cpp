// The whole and partial records of a register.
#include "lab/register_records.h"

#include <algorithm>
#include <cstring>

// The limit is applied before the narrowing, so a large ordinal stays at visit_no_max instead of
// wrapping.
int16_t visit_number(int nth) { return static_cast<int16_t>(std::min(nth, visit_no_max)); }

register_size register_size_of(long size) {
    // A negative size counts as an empty register. With 206-byte records, 500 bytes are 2 records
    // and 88 bytes left over.
    if (size < 0) size = 0;
    return {size / person_record_bytes, size % person_record_bytes};
}

std::vector<person_record> register_records(const std::string& bytes, size_t& left_over) {
    const register_size s = register_size_of(static_cast<long>(bytes.size()));
    left_over = static_cast<size_t>(s.left_over);
    std::vector<person_record> records(static_cast<size_t>(s.records));
    // Only whole records are copied; a partial one at the end is just counted in left_over.
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(person_record));
    return records;
}

std::string register_bytes(const std::vector<person_record>& records) {
    std::string bytes(records.size() * sizeof(person_record), '\0');
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}
