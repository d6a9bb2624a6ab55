// The visit in memory.
#include "register/person_record.h"

#include <cstring>

#include "platform/clock.h"
#include "register/people_file.h"
#include "register/trial_log.h"

person_record current_person;

// person_menu calls this once OK is accepted, so a person taken over from an old visit keeps name,
// group, gender and age but starts with today's date and no results.
void clear_results() {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0;
    get_date(year, month, day, day_of_week);
    current_person.year = year;
    current_person.month = month;
    current_person.day = day;
    zero_results(current_person);
}

namespace {
// Everything from shade_results to the end of the record is cleared and copied as one block. A
// field that must survive zero_results has to be declared before shade_results.
constexpr size_t results_offset = offsetof(person_record, shade_results);
constexpr size_t results_bytes = sizeof(person_record) - results_offset;
}  // namespace

// The results are the rest of the record; zero bytes are score 0 and time 0.0.
void zero_results(person_record& r) { std::memset(reinterpret_cast<uint8_t*>(&r) + results_offset, 0, results_bytes); }

void copy_results(person_record& to, const person_record& from) {
    std::memcpy(reinterpret_cast<uint8_t*>(&to) + results_offset,
                reinterpret_cast<const uint8_t*>(&from) + results_offset, results_bytes);
}

void register_reset() {
    std::memset(&current_person, 0, sizeof current_person);
    trial_log_reset();
    // Assigned, not zeroed with memset like the record above, because it holds std::string
    // members.
    unstored_visit = unstored_visit_record{};
}
