// Comma-separated text as RFC 4180 writes it: a cell with a comma, a
// double quote or a line break goes between double quotes (a quote inside
// doubled); every row ends with CR LF.
//
// A text cell that a spreadsheet would run as a formula (one that begins
// with = + - @, a tab or a carriage return, and is not a plain number) is
// written with a ' in front, as spreadsheet makers advise, so that it is
// shown as text; a cell that begins with ' gets one more, so that a reader
// takes off exactly one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string csv_cell(std::string_view text);
// csv_cell's text appended to `out`.
void append_csv_cell(std::string& out, std::string_view text);
std::string csv_row(const std::vector<std::string>& cells);

// The text of a cell as written by csv_cell: its leading ' taken off.
inline void csv_cell_unprotect(std::string& cell) {
    if (!cell.empty() && cell[0] == '\'') cell.erase(0, 1);
}
