// Appending the export block of the visit to export.txt.
#include "register/export.h"

#include <string>

#include "lab/export_block.h"
#include "lab/locked_append.h"
#include "platform/halt.h"
#include "register/current_person.h"

namespace {

// The end of export.txt before a block: where a DOS end-of-file mark among
// its last 128 bytes starts (or the file's length), and the bytes from there
// on, to put back when the block fails.
int find_end(locked_append& a) {
    const long from = end_mark_window_start(a.size);
    char window[end_mark_window];
    size_t n = 0;
    if (const int error = file_try_seek(a.file, from)) return error;
    if (const int error = file_try_read(a.file, window, static_cast<size_t>(a.size - from), n)) return error;
    a.at = export_text_length(from, window, n);
    a.tail.assign(window + (a.at - from), window + n);
    return 0;
}

}  // namespace

// Under the lock, so blocks of two stations never mix. A failure at any
// step leaves export.txt as it was and then reports.
void export_results() {
    const char* place = "export.txt (export_results)";
    locked_append a;
    int error = append_begin(a, export_file, 1);  // an existing export is never cut
    if (error == 0) error = find_end(a);
    if (error == 0) {
        const std::string block = export_block(current_person);
        error = append_write(a, block.data(), block.size());
    }
    const int close_error = append_close(a);
    if (error == 0) error = close_error;
    if (error != 0) runtime_error_report(error, place);
}
