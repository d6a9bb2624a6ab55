// The Person screen: the Person window over the main menu, in which a new
// person is entered or a stored one found, until OK starts a new visit.
#pragma once

#include "register/person_screens.h"  // its focus

// Runs the Person screen until OK is accepted; current_person then holds the
// person with today's date and no results, and the screen under the window
// is put back.
void person_menu();
