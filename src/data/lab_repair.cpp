// pptb-data repair: the torn end of the files every station appends to,
// cut back to their last whole record or row, the cut bytes kept aside.
#include <algorithm>
#include <ctime>

#include "data/data_tool.h"
#include "data/lab_files.h"
#include "lab/locked_append.h"
#include "lab/register_records.h"
#include "lab/torn_row.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "base/files.h"

namespace {

// One file that repair looks at: its name in the lab, the stem of its side
// file and the side file's suffix, and its record size (0: rows ending
// with LF).
struct repaired_file {
    const char* name;
    const char* stem;
    const char* suffix;
    long record_bytes;
};

// The torn last row of an open CSV file of `size` bytes, looked for as
// far back as its last LF; a row that lacks only its LF is whole.
int torn_row_bytes(data_file& f, long size, std::string& torn) {
    torn_row row;
    const int error = torn_row_of(f, size, 0, row);
    torn = row.lacks_lf ? std::string() : row.bytes;
    return error;
}

// The bytes of a partial last record of an open register of `size` bytes.
int torn_record(data_file& f, long size, std::string& torn) {
    torn.assign(static_cast<size_t>(register_size_of(size).left_over), '\0');
    size_t got = 0;
    int error = file_try_seek(f, size - static_cast<long>(torn.size()));
    if (error == 0) error = file_try_read(f, torn.data(), torn.size(), got);
    if (error == 0 && got != torn.size()) error = io_disk_read_error;
    return error;
}

// Keeps `torn` in a new file beside the lab's file,
// STEM-torn-YYYYMMDD-HHMMSS-XXXXXXXX.SUFFIX, flushed with its directory;
// on failure nothing is left. `name` is the side file's path. 0 or the
// error number.
int keep_torn(const std::string& lab_dir, const repaired_file& file, const std::string& torn, std::string& name) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stem[64];
    std::strftime(stem, sizeof stem, "-torn-%Y%m%d-%H%M%S-", &local);
    name.clear();
    return file_create_unpredictable_whole(lab_path(lab_dir, file.stem + std::string(stem)), file.suffix, torn.data(),
                                           torn.size(), name);
}

std::string bytes_text(size_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The file without its directory, as the report names it.
std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Repairs one file under the stations' lock; the line that says what was
// done goes into `said` (empty: nothing to do). False when it could not be
// repaired.
bool repair_file(const std::string& lab_dir, const repaired_file& file, std::string& said) {
    said.clear();
    const std::string path = lab_path(lab_dir, file.name);
    const std::string head = std::string(file.name) + ": ";
    locked_append a;
    int error = append_begin(a, path.c_str(), 1);
    std::string torn;
    if (error == 0) error = file.record_bytes > 0 ? torn_record(a.file, a.size, torn) : torn_row_bytes(a.file, a.size, torn);
    std::string kept;
    bool keep_failed = false;
    if (error == 0 && !torn.empty()) {
        error = keep_torn(lab_dir, file, torn, kept);
        keep_failed = error != 0;
    }
    const long whole = a.size - static_cast<long>(torn.size());
    bool cut = false;
    if (error == 0 && !torn.empty()) {
        error = file_try_truncate(a.file, whole);
        cut = error == 0;
        if (!cut) file_remove(kept.c_str());  // the file still holds the bytes
    }
    if (cut) error = file_try_flush(a.file);
    (void)append_close(a);  // only releases the lock: the cut is flushed already
    const std::string what = file.record_bytes > 0 ? "a torn last record" : "a torn last row";
    if (a.busy) {
        said = head + "another station is writing it; nothing was cut. Try again.";
    } else if (keep_failed) {
        said = head + bytes_text(torn.size()) + " of " + what + " could not be kept in a new file (" +
               io_error_text(error) + "); nothing was cut";
    } else if (cut && error != 0) {
        said = head + "cut " + bytes_text(torn.size()) + " of " + what + ", kept in " + base_name(kept) +
               ", but the cut could not be flushed to the disk (" + io_error_text(error) + ")";
    } else if (error != 0) {
        said = head + "cannot be repaired: " + io_error_text(error) + "; nothing was cut";
    } else if (cut) {
        said = head + "cut " + bytes_text(torn.size()) + " of " + what + ", kept in " + base_name(kept) + "; ";
        if (file.record_bytes > 0) {
            const long records = whole / file.record_bytes;
            said += std::to_string(records) + (records == 1 ? " whole record" : " whole records");
        } else {
            said += "the whole rows before it stay";
        }
    }
    return error == 0;
}

}  // namespace

int repair_lab(const std::string& lab_dir, std::ostream& out, std::ostream& err) {
    const std::string shown = lab_dir.empty() ? "." : lab_dir;
    std::vector<std::string> names;
    std::string problem;
    if (!lab_names(lab_dir, names, problem)) {
        err << "pptb-data: " << shown << ": cannot be read: " << problem << "\n";
        return 2;
    }
    const repaired_file files[] = {{people_file, "people", ".dat", person_record_bytes},
                                   {trial_log_file, "trials", ".csv", 0},
                                   {visit_log_file, "visits", ".csv", 0}};
    bool repaired = true, any = false;
    for (const repaired_file& file : files) {
        if (std::find(names.begin(), names.end(), file.name) == names.end()) continue;  // never made here
        std::string said;
        repaired = repair_file(lab_dir, file, said) && repaired;
        if (!said.empty()) out << said << "\n";
        any = any || !said.empty();
    }
    if (!any) out << shown << ": nothing to repair\n";
    return repaired ? 0 : 1;
}
