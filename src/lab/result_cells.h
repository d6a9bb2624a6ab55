// The cells of a visit's results table: the values as the screen shows them
// and the register tool's report prints them, row by row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lab/person_record.h"

// The rows from the top: Colour, Speed, Sound, RT Colour, RT Sound, then the
// differences Colour - RT Colour and Sound - RT Sound.
constexpr int result_row_count = 7;
constexpr const char* result_row_labels[result_row_count] = {
    "Colour", "Speed", "Sound", "RT Colour", "RT Sound", "Colour-RT Colour", "Sound-RT Sound",
};
// Whether a row holds left and right times (the reaction-time rows).
constexpr bool result_row_is_reaction(int row) { return row == 3 || row == 4; }

// Per row, two cells for each of the three settings: score and time in the
// discrimination rows, left and right time in the others.
using result_cells = std::array<std::array<std::string, 6>, result_row_count>;
result_cells results_of(const person_record& p);

// "-" for 0 (untested, or as many right as wrong answers), else the score
// right-aligned in 3 characters.
std::string score_cell(int16_t score);
// "-" for exactly 0.0 (untested), else the seconds with 3 decimals.
std::string time_cell(double seconds);
// The seconds with 3 decimals, "-" when negative.
std::string difference_cell(double seconds);
