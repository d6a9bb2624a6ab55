// The append of the lab's CSV logs, with the torn row kept aside.
#include "register/csv_log.h"

#include <algorithm>
#include <cstdio>

#include "lab/locked_append.h"
#include "lab/torn_row.h"
#include "platform/platform.h"

namespace {

// Another station writes its rows in milliseconds; a longer wait would
// only hold up the visit.
constexpr unsigned lock_wait_ms = 30;

}  // namespace

int csv_log_keep_aside(const std::string& bytes, const std::string& dir, const char* log_stem, const char* kind,
                       std::string& name) {
    uint16_t year = 0, month = 0, day = 0, day_of_week = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    get_date(year, month, day, day_of_week);
    get_time(hour, minute, second, hundredths);
    char stem[64];
    std::snprintf(stem, sizeof stem, "%s-%s-%04u%02u%02u-%02u%02u%02u-", log_stem, kind, unsigned(year),
                  unsigned(month), unsigned(day), unsigned(hour), unsigned(minute), unsigned(second));
    return file_create_unpredictable_whole(dir + stem, ".csv", bytes.data(), bytes.size(), name);
}

int csv_log_append(const char* file, const std::string& header, const std::string& rows, const char* stem,
                   bool* written) {
    if (written != nullptr) *written = false;
    locked_append a;
    int error = append_begin(a, file, 1, lock_wait_ms);
    std::string mend;  // what ends a torn row that stays
    if (error == 0 && a.size > 0) {
        torn_row row;
        std::string kept;
        error = torn_row_of(a.file, a.size, torn_row_window, row);
        const std::string& torn = row.bytes;
        if (error == 0 && row.lacks_lf) {
            mend = "\n";
        } else if (error == 0 && !torn.empty()) {
            if (row.found && csv_log_keep_aside(torn, "", stem, "torn", kept) == 0) {
                // Cut off; put back by append_write if the rows fail (the
                // side file then stays as a copy).
                a.at = a.size - static_cast<long>(torn.size());
                a.tail = torn;
            } else {
                const bool open_quote = std::count(torn.begin(), torn.end(), '"') % 2 == 1;
                mend = open_quote ? "\"\r\n" : "\r\n";
            }
        }
    }
    if (error == 0) {
        const std::string bytes = a.at == 0 ? header + rows : mend + rows;
        error = append_write(a, bytes.data(), bytes.size());
        if (written != nullptr) *written = error == 0;
    }
    const int close_error = append_close(a);
    return error != 0 ? error : close_error;
}

std::string csv_log_problem(const char* file, int error) {
    const char* refused = error == io_access_denied ? file_refusal() : nullptr;
    if (refused != nullptr) return std::string(refused) + "; the tests go on without " + file;
    return std::string(file) + " cannot be written (I/O error " + std::to_string(error) + "); the tests go on without it";
}
