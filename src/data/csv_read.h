// Reading comma-separated text as RFC 4180 defines it (rows ended by CR LF
// or LF, cells in double quotes may hold commas, quotes and line breaks),
// each cell's text as csv_cell wrote it (csv_cell_unprotect): all rows at
// once, read by the stream reader (csv_stream.h), whose rules they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using csv_rows = std::vector<std::vector<std::string>>;

// All rows of `text`. False, with the place of the fault in `problem`, when
// a quoted cell is never closed or a closing quote is followed by anything
// but a comma or a line end; the rows before the fault are in `rows`.
// `last_line_ended` tells whether the text ends with a line break.
bool read_csv(std::string_view text, csv_rows& rows, bool& last_line_ended, std::string& problem);
