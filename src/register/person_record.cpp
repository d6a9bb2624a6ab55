// The visit in memory and its counted strings.
#include "register/person_record.h"

#include <algorithm>
#include <cstring>

#include "clock.h"

person_record current_person;

int counted_length(const string25& s) { return std::min<int>(s.length, person_text_max); }

std::string counted_text(const string25& s) {
    return std::string(reinterpret_cast<const char*>(s.chars), static_cast<size_t>(counted_length(s)));
}

void set_counted_text(string25& s, std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), person_text_max);
    std::memset(s.chars, 0, sizeof s.chars);
    std::memcpy(s.chars, text.data(), n);
    s.length = static_cast<uint8_t>(n);
}

void clear_results() {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0;
    get_date(year, month, day, day_of_week);
    current_person.year = year;
    current_person.month = month;
    current_person.day = day;
    zero_results(current_person);
}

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

void register_reset() { std::memset(&current_person, 0, sizeof current_person); }
