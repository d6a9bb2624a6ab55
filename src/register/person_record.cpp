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
    // The results are the rest of the record; zero bytes are score 0 and time 0.0.
    auto* bytes = reinterpret_cast<uint8_t*>(&current_person);
    constexpr size_t first = offsetof(person_record, shade_results);
    std::memset(bytes + first, 0, sizeof(person_record) - first);
}

void register_reset() { std::memset(&current_person, 0, sizeof current_person); }
