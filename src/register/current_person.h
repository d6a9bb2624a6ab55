// The visit in memory: the person record that the Person screen fills, the
// tests complete and Table stores.
#pragma once

#include "lab/person_record.h"

// All zero at start.
extern person_record current_person;

// Begins a new visit: today's date, every result 0 (not tested). Name, age,
// gender, group and visit_no stay.
void clear_results();

// current_person back to all zero, as at program start.
void register_reset();
