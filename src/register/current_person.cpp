// The visit in memory.
#include "register/current_person.h"

#include "platform/clock.h"
#include "register/people_file.h"
#include "register/trial_log.h"

// Shared by the whole program; append_visit overwrites it with the stored copy, upper-cased name
// and visit number included.
person_record current_person;

// day_of_week is only there because get_date requires it; the record does not take it.
void clear_results() {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0;
    get_date(year, month, day, day_of_week);
    current_person.year = year;
    current_person.month = month;
    current_person.day = day;
    zero_results(current_person);
}

// Also clears unstored_visit, so an earlier failed store leaves no stale error behind.
void register_reset() {
    current_person = {};
    trial_log_reset();
    unstored_visit = unstored_visit_record{};
}
