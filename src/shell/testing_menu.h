#pragma once
// The TESTING screen: one button per test, "All tests", and Table, which
// stores the visit and shows the results table on the way back to the main
// menu.

// Runs tests until Table; then stores the visit, shows the results table
// and returns with the main menu on the screen.
void testing_menu();
// The TESTING screen, pointer hidden while it is drawn.
void draw_testing_menu();
