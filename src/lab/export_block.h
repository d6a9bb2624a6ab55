// export.txt: the results of visits as comma-separated text, one block of
// 13 lines (CR LF) a visit, appended at the file's end. A DOS end-of-file
// mark (byte 26) among the last 128 bytes ends the text; what follows it is
// no part of the export.
#pragma once

#include <cstddef>
#include <string>

#include "lab/person_record.h"

constexpr const char* export_file = "export.txt";
constexpr int export_block_lines = 13;
constexpr char dos_end_of_file = 26;
constexpr long end_mark_window = 128;  // bytes at the end looked at for the mark

// The block of a visit, every line ended by CR LF.
std::string export_block(const person_record& p);

// Whether `text` (without its CR LF) can be line `index` (0..12) of a
// block: lines 0 to 2 start with their heads ("Name : ", "Group : ",
// "Date : "), lines 3, 4 and 12 are fixed; the value lines 5 to 11 can be
// anything.
bool export_line_fits(size_t index, const std::string& text);

// Where the end-mark window of a file of `size` bytes starts.
long end_mark_window_start(long size);
// The length of the export's text, given the n bytes of the end-mark window
// that starts at `window_start` (end_mark_window_start of the file's size):
// where the first end mark among them stands, or window_start + n.
long export_text_length(long window_start, const char* window, size_t n);
