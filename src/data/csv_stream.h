// Comma-separated text read a row at a time, from a file or from bytes in
// memory: memory does not grow with the file. The one reader of CSV text
// (csv_read.h reads all rows with it): RFC 4180, rows ended by CR LF or LF,
// cells in double quotes may hold commas, quotes and line breaks, each
// cell's text as csv_cell wrote it (csv_cell_unprotect).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/lab_files.h"
#include "base/files.h"

struct csv_stream {
    data_file file;         // the file, or fd -1: `text`
    std::string path;
    std::string_view text;  // the bytes in memory
    size_t text_at = 0;
    std::vector<char> buffer;
    size_t at = 0, end = 0;
    size_t base = 0;        // the offset of buffer[0] in the bytes: base + at is the next row's
    bool eof = false;
    size_t line = 1;             // the line of the next character
    bool last_line_ended = true; // after the end: whether the text ended with a line break
};

// A stream over bytes in memory (they must outlive it).
void csv_stream_of_text(csv_stream& s, std::string_view text);
// A stream over a regular file (never a pipe or a device).
read_outcome csv_stream_of_file(csv_stream& s, const std::string& path, std::string& problem);
void csv_stream_close(csv_stream& s);
// Back to the first row. False with `problem` when the file cannot be read again.
bool csv_stream_rewind(csv_stream& s, std::string& problem);

// To byte `offset` (the beginning of a row, as base + at showed it).
bool csv_stream_seek(csv_stream& s, size_t offset, std::string& problem);

enum class csv_next { row, end, fault };
// The next row into `cells` (their storage is reused); `line` the line it
// begins on. fault: a quoted cell never closed, text after a closing quote,
// or a read error, with its place in `problem`.
csv_next next_csv_row(csv_stream& s, std::vector<std::string>& cells, size_t& line, std::string& problem);
