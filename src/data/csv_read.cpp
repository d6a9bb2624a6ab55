#include "data/csv_read.h"

#include "data/csv_stream.h"

// The rows one after the other from the stream reader, which holds the rules
// of cells, quotes and line ends.
bool read_csv(std::string_view text, csv_rows& rows, bool& last_line_ended, std::string& problem) {
    rows.clear();
    csv_stream in;
    csv_stream_of_text(in, text);
    std::vector<std::string> cells;
    std::string why;
    size_t line = 0;
    for (;;) {
        const csv_next got = next_csv_row(in, cells, line, why);
        if (got == csv_next::end) break;
        if (got == csv_next::fault) {
            problem = why;
            last_line_ended = in.last_line_ended;
            return false;
        }
        rows.push_back(cells);
    }
    last_line_ended = in.last_line_ended;
    return true;
}
