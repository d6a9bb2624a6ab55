/*
 * Parses comma-separated text a row at a time through a window of 65536 bytes, so memory holds the
 * window and the current row. A caller opens the stream on bytes or on a file, calls next_csv_row
 * until it returns end or fault, and closes it. The parser looks at characters through peek, which
 * has fill load the next window when this one is used up. Both a read error and the plain end
 * reach the parser as -1; a non-empty problem tells them apart.
 */
#include "data/csv_stream.h"

#include <algorithm>
#include <cstring>

#include "lab/csv_text.h"

namespace {

constexpr size_t buffer_size = 1 << 16;

// Refills the buffer; false at the end of the bytes.
bool fill(csv_stream& s, std::string& problem) {
    // A refill overwrites the buffer from its start, so it must wait until every byte has been
    // consumed.
    if (s.at < s.end) return true;
    if (s.eof) return false;
    // Done while end still holds the old window's length: after a first full window base becomes
    // 65536, the offset of the new buffer[0].
    s.base += s.end;
    if (s.file.fd < 0) {
        const size_t n = std::min(buffer_size, s.text.size() - s.text_at);
        std::memcpy(s.buffer.data(), s.text.data() + s.text_at, n);
        s.text_at += n;
        s.at = 0;
        s.end = n;
    } else {
        size_t got = 0;
        const int error = file_try_read(s.file, s.buffer.data(), s.buffer.size(), got);
        if (error != 0) {
            problem = "cannot be read: " + io_error_text(error);
            // Marks the stream as ended so that later calls do not try the read again.
            s.eof = true;
            return false;
        }
        s.at = 0;
        s.end = got;
    }
    if (s.end == 0) s.eof = true;
    return s.end > 0;
}

// The next character, or -1 at the end.
inline int peek(csv_stream& s, std::string& problem) {
    // The cast keeps byte 255 from turning into -1, which means the end.
    if (s.at < s.end || fill(s, problem)) return static_cast<unsigned char>(s.buffer[s.at]);
    return -1;
}

}  // namespace

void csv_stream_of_text(csv_stream& s, std::string_view text) {
    // The old file must be closed first, because the assignment below overwrites its descriptor.
    csv_stream_close(s);
    s = csv_stream{};
    s.text = text;
    s.buffer.resize(buffer_size);
}

read_outcome csv_stream_of_file(csv_stream& s, const std::string& path, std::string& problem) {
    csv_stream_close(s);
    s = csv_stream{};
    s.path = path;
    const int error = file_open_existing(s.file, s.path.c_str(), 1, file_access::read_only);
    // A missing file leaves problem as it was; only the unreadable case explains itself.
    if (error == io_file_not_found || error == io_path_not_found) return read_outcome::missing;
    if (error != 0) {
        problem = io_error_text(error);
        return read_outcome::unreadable;
    }
    s.buffer.resize(buffer_size);
    return read_outcome::read;
}

void csv_stream_close(csv_stream& s) {
    if (s.file.fd >= 0) file_try_close(s.file);  // only read: nothing to lose when this fails
    s.file.fd = -1;
}

bool csv_stream_rewind(csv_stream& s, std::string& problem) { return csv_stream_seek(s, 0, problem); }

bool csv_stream_seek(csv_stream& s, size_t offset, std::string& problem) {
    if (s.file.fd >= 0) {
        const int error = file_try_seek(s.file, long(offset));
        if (error != 0) {
            problem = "cannot be read: " + io_error_text(error);
            return false;
        }
    }
    s.text_at = std::min(offset, s.text.size());
    s.base = offset;
    // An empty window makes the next peek load from the new position.
    s.at = s.end = 0;
    s.eof = false;
    // Lines are counted from 1 again wherever the seek lands.
    s.line = 1;
    s.last_line_ended = true;
    return true;
}

csv_next next_csv_row(csv_stream& s, std::vector<std::string>& cells, size_t& line, std::string& problem) {
    size_t used = 0;
    auto next_cell = [&]() -> std::string& {
        // Strings left from earlier rows are cleared and filled again, which saves allocations;
        // cells grows only for a longer row.
        if (used == cells.size()) cells.emplace_back();
        std::string& c = cells[used++];
        c.clear();
        return c;
    };
    // Must be empty on entry, since the tests below take any text in it for a read error.
    problem.clear();
    int c = peek(s, problem);
    if (c < 0) {
        cells.clear();
        return problem.empty() ? csv_next::end : csv_next::fault;
    }
    line = s.line;
    for (;;) {
        // One cell, then the comma or line end after it.
        std::string& cell = next_cell();
        if (c == '"') {
            const size_t opened = s.line;
            ++s.at;
            for (;;) {
                c = peek(s, problem);
                if (c < 0) {
                    if (problem.empty()) problem = "line " + std::to_string(opened) + ": a quoted cell is never closed";
                    return csv_next::fault;
                }
                ++s.at;
                if (c == '"') {
                    // The second quote may lie in the next window. The refill is harmless because
                    // the cell's text so far has been copied out.
                    if (peek(s, problem) == '"') {
                        cell += '"';
                        ++s.at;
                        continue;
                    }
                    break;
                }
                if (c == '\n') ++s.line;
                cell += char(c);
            }
            c = peek(s, problem);
            if (c >= 0 && c != ',' && c != '\r' && c != '\n') {
                problem = "line " + std::to_string(s.line) + ": text after a closing quote";
                return csv_next::fault;
            }
        } else {
            for (;;) {
                // The plain run of the cell within the buffer at once.
                const char* from = s.buffer.data() + s.at;
                const char* to = s.buffer.data() + s.end;
                const char* p = from;
                while (p < to && *p != ',' && *p != '\r' && *p != '\n') ++p;
                cell.append(from, p);
                s.at += size_t(p - from);
                // Stopping before the window's end means a separator was found; otherwise the cell
                // may continue in the next window.
                if (p < to) break;
                if (!fill(s, problem)) break;
            }
            c = peek(s, problem);
        }
        csv_cell_unprotect(cell);
        if (c < 0) {
            if (!problem.empty()) return csv_next::fault;
            s.last_line_ended = false;
            break;
        }
        if (c == ',') {
            ++s.at;
            c = peek(s, problem);
            if (c < 0) {  // a comma at the very end: one more, empty cell
                if (!problem.empty()) return csv_next::fault;
                next_cell();
                s.last_line_ended = false;
                break;
            }
            continue;
        }
        // A CR ends the row even when no LF follows.
        if (c == '\r') {
            ++s.at;
            c = peek(s, problem);
        }
        if (c == '\n') ++s.at;
        ++s.line;
        break;
    }
    // Drops cells of an earlier, longer row: after five cells, a row of three leaves used at 3.
    cells.resize(used);
    return csv_next::row;
}
