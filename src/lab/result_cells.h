// The cells of a visit's results table: the values as the screen shows them
// and the register tool's report prints them, row by row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lab/person_record.h"
#include "lab/test_table.h"

// The rows from the top: the five tests in the order of the test table
// (their row labels), then the differences.
constexpr int result_row_count = test_count + 2;
// A difference row: a discrimination test's mean time less each hand's of a
// reaction-time test.
struct result_difference {
    test_id choice, reaction;
    const char* label;
};
inline constexpr result_difference result_differences[result_row_count - test_count] = {
    {test_id::shades, test_id::colour_reaction, "Colour-RT Colour"},
    {test_id::pitch, test_id::sound_reaction, "Sound-RT Sound"},
};
// A row's label: the test's row label, or the difference's.
const char* result_row_label(int row);
// Whether a row holds left and right times (a reaction-time test's row).
bool result_row_is_reaction(int row);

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
