// The stream reader of the trial log row by row against all rows read at
// once (read_csv, which reads with it): for any bytes, the same cells and
// the same outcome, and a row read again after a seek to its start (byte 0
// picks the row).
#include <cstdint>
#include <string>
#include <vector>

#include "data/csv_read.h"
#include "data/csv_stream.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    csv_rows whole;
    bool ended = true;
    std::string problem;
    const bool read = read_csv(text, whole, ended, problem);

    csv_stream in;
    csv_stream_of_text(in, text);
    std::vector<std::string> cells;
    std::vector<size_t> starts;
    size_t row = 0, line = 0;
    std::string stream_problem;
    csv_next got;
    for (;;) {
        starts.push_back(in.base + in.at);
        got = next_csv_row(in, cells, line, stream_problem);
        if (got != csv_next::row) break;
        fuzz::require(row < whole.size() && cells == whole[row], "the same cells, row by row");
        ++row;
    }
    fuzz::require((got == csv_next::fault) == !read, "the same outcome");
    if (read) {
        fuzz::require(row == whole.size(), "the same number of rows");
        fuzz::require(in.last_line_ended == ended, "the same end");
        // Back to the start of a row: the rows from there again.
        const size_t k = size == 0 ? 0 : data[0] % starts.size();
        if (k < whole.size()) {
            fuzz::require(csv_stream_seek(in, starts[k], stream_problem), "seek");
            fuzz::require(next_csv_row(in, cells, line, stream_problem) == csv_next::row && cells == whole[k],
                          "the row again after a seek");
        }
    }
    return 0;
}
