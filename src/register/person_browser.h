// The Find... window: the stored visits of people.dat ten to a page, one of
// which can be taken over into the person on the Person screen.
#pragma once

#include "register/current_person.h"
#include "register/person_screens.h"  // record_loaded

// Lists people.dat page by page until No (the person loses name, group, age
// and results) or Yes / Enter (the marked visit is taken over, all but its
// visit number). Puts the screen back and redraws the Look.. button in its
// new look. Without a people.dat nothing happens.
void browse_persons(person_record& person);
