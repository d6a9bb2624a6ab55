// Comma-separated text as RFC 4180 writes it: a cell with a comma, a
// double quote or a line break goes between double quotes (a quote inside
// doubled); every row ends with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string csv_cell(std::string_view text);
std::string csv_row(const std::vector<std::string>& cells);
