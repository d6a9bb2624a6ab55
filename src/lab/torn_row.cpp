/*
 * Finds the unfinished last row of a log by reading backwards in blocks until an LF turns up or
 * the window is used up.
 */
#include "lab/torn_row.h"

namespace {

constexpr long read_bytes = 65536;  // read at a time, from the end

}  // namespace

int torn_row_of(data_file& f, long size, long window, torn_row& torn) {
    torn = torn_row{};
    const long stop = window > 0 && size > window ? size - window : 0;
    bool ended = false;
    for (long end = size; end > stop && !ended;) {
        const long from = end - stop > read_bytes ? end - read_bytes : stop;
        std::string part(static_cast<size_t>(end - from), '\0');
        size_t got = 0;
        int error = file_try_seek(f, from);
        if (error == 0) error = file_try_read(f, part.data(), part.size(), got);
        if (error == 0 && got != part.size()) error = io_disk_read_error;
        if (error != 0) {
            torn = torn_row{};
            return error;
        }
        const size_t lf = part.rfind('\n');
        ended = lf != std::string::npos;
        // Blocks arrive from the end towards the beginning, so each goes before the bytes already
        // collected.
        torn.bytes.insert(0, ended ? part.substr(lf + 1) : part);
        end = from;
    }
    // Without an LF the row is whole only if the search reached byte 0: 100000 bytes with a window
    // of 65536 stop at 34464.
    torn.found = ended || stop == 0;
    torn.lacks_lf = !torn.bytes.empty() && torn.bytes.back() == '\r';
    return 0;
}
