// The results of current_person as a full-screen table, with Export and Back.
#pragma once

#include <cstdint>
#include <string>

// Shows the table until Back is clicked; each click of Export appends the
// results to export.txt. Ends with the main menu drawn and the pointer shown.
void results_table();

// ---- the texts of the cells ----

// "-" for 0 (untested, or as many right as wrong answers), else the score
// right-aligned in 3 characters.
std::string score_cell(int16_t score);
// "-" for exactly 0.0 (untested), else the seconds with 3 decimals.
std::string time_cell(double seconds);
// The seconds with 3 decimals, "-" when negative.
std::string difference_cell(double seconds);
