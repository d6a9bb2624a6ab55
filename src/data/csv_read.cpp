/*
 * Splits a whole text into rows of cells in one pass, with an index that moves over the text and a
 * line counter kept for error messages. Each turn of the main loop takes one cell and then decides
 * from the character after it whether the row goes on, ends, or the text is over.
 */
#include "data/csv_read.h"

#include "lab/csv_text.h"

bool read_csv(std::string_view text, csv_rows& rows, bool& last_line_ended, std::string& problem) {
    rows.clear();
    last_line_ended = true;
    std::vector<std::string> row;
    std::string cell;
    size_t line = 1;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // One cell, then the comma or line end after it.
        cell.clear();
        // A quote opens a quoted cell only as its first character; in a"b it is ordinary text.
        if (text[i] == '"') {
            const size_t opened = line;
            ++i;
            for (;;) {
                if (i >= n) {
                    problem = "line " + std::to_string(opened) + ": a quoted cell is never closed";
                    return false;
                }
                if (text[i] == '"') {
                    // Two quotes inside a quoted cell stand for one: "a""b" yields a"b.
                    if (i + 1 < n && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == '\n') ++line;
                cell += text[i++];
            }
            if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                problem = "line " + std::to_string(line) + ": text after a closing quote";
                return false;
            }
        } else {
            while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') cell += text[i++];
        }
        csv_cell_unprotect(cell);
        row.push_back(cell);
        if (i >= n) {
            last_line_ended = false;
            break;
        }
        if (text[i] == ',') {
            ++i;
            if (i >= n) {  // a comma at the very end: one more, empty cell
                row.emplace_back();
                last_line_ended = false;
            }
            continue;
        }
        // CR, LF and CR LF each end the row. An empty line gives a row with one empty cell.
        if (text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
        ++line;
        rows.push_back(std::move(row));
        row.clear();
    }
    // A last row without a line break is still waiting here.
    if (!row.empty()) rows.push_back(std::move(row));
    return true;
}
