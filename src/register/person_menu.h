// The Person screen: the Person window over the main menu, in which a new
// person is entered or a stored one found, until OK starts a new visit.
#pragma once

#include <cstdint>

// The field edited next without a click: 0 name, 1 group, 2 age; -1 none
// (after a gender was clicked).
extern int16_t field_focus;

// Runs the Person screen until OK is accepted; current_person then holds the
// person with today's date and no results, and the screen under the window
// is put back.
void person_menu();
