// The Info window and the exit question of the main menu.
#pragma once

// Shows the Info window until Enter or its Ok button closes it.
void show_info();
// Asks whether to end the program: true for yes ("j", "J" or Yes), false
// for no ("e", "E" or No).
bool confirm_exit();
