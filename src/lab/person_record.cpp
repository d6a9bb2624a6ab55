// The results of a person record.
#include "lab/person_record.h"

#include <cstring>

namespace {
constexpr size_t results_offset = offsetof(person_record, shade_results);
constexpr size_t results_bytes = sizeof(person_record) - results_offset;
}  // namespace

// The results are the rest of the record; zero bytes are score 0 and time 0.0.
void zero_results(person_record& r) { std::memset(reinterpret_cast<uint8_t*>(&r) + results_offset, 0, results_bytes); }

void copy_results(person_record& to, const person_record& from) {
    std::memcpy(reinterpret_cast<uint8_t*>(&to) + results_offset,
                reinterpret_cast<const uint8_t*>(&from) + results_offset, results_bytes);
}
