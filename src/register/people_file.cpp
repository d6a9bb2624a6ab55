// Appending visits to people.dat and reading it a page at a time.
#include "register/people_file.h"

#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "lab/locked_append.h"
#include "lab/unsaved_visit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "base/directories.h"
#include "base/files.h"
#include "platform/graph.h"
#include "platform/halt.h"
#include "platform/halting_files.h"
#include "register/current_person.h"
#include "register/visit_log.h"

namespace {

constexpr long record_bytes = person_record_bytes;
constexpr long chunk_records = 256;  // records read at a time while counting
person_record chunk[chunk_records];

// Upper-cases a..z only; every other byte, code page 437 letters included,
// stays. A length byte over 25 is cut to 25, so it is never stored again.
void upper_case(string25& s) {
    s.length = static_cast<uint8_t>(counted_length(s));
    for (int i = 0; i < s.length; ++i) {
        if (s.chars[i] >= 'a' && s.chars[i] <= 'z') s.chars[i] = static_cast<uint8_t>(s.chars[i] - 'a' + 'A');
    }
}

bool same_name(const string25& a, const string25& b) {
    const int n = counted_length(a);
    return n == counted_length(b) && std::memcmp(a.chars, b.chars, static_cast<size_t>(n)) == 0;
}

// The whole records of an open people.dat, in bytes. A partial last record
// that another station is writing now (it holds the lock) does not count
// yet; one that nobody is writing is damage, and `partial` says so.
long whole_bytes(data_file& f, const char* place, bool& partial) {
    partial = false;
    register_size s{};
    for (int look = 0; look < 3; ++look) {  // a writer may finish between two looks
        s = register_size_of(file_size_bytes(f, place));
        if (s.left_over == 0 || file_locked_elsewhere(f)) return s.records * record_bytes;
    }
    partial = true;
    return s.records * record_bytes;
}

// Counts the records of `name` among the first `whole` records: 0 or the
// error number.
int count_visits(data_file& f, long whole, const string25& name, int& found) {
    found = 0;
    if (const int error = file_try_seek(f, 0)) return error;
    for (long done = 0; done < whole;) {
        const long n = std::min(chunk_records, whole - done);
        const size_t want = static_cast<size_t>(n * record_bytes);
        size_t got = 0;
        if (const int error = file_try_read(f, chunk, want, got)) return error;
        if (got != want) return io_disk_read_error;
        for (long i = 0; i < n; ++i) {
            if (same_name(chunk[i].name, name)) ++found;
        }
        done += n;
    }
    return 0;
}

// people-unsaved-YYYYMMDD-HHMMSS- of this moment, in `dir` ("" for the lab).
std::string unsaved_stem(const std::string& dir) {
    uint16_t year, month, day, weekday, hour, minute, second, hundredths;
    get_date(year, month, day, weekday);
    get_time(hour, minute, second, hundredths);
    return dir + unsaved_visit_stem(year, month, day, hour, minute, second);
}

// Names the lab beside the visit rescued outside it into `dat`: its
// absolute path and a line end, in `lab_name`, dat's name ending in ".lab".
// 0 or the error number; nothing is left behind on failure.
int name_the_lab(const std::string& dat, std::string& lab_name) {
    char lab[PATH_MAX];
    const std::string lab_line = std::string(::realpath(".", lab) != nullptr ? lab : ".") + "\n";
    lab_name = dat.substr(0, dat.size() - std::string(unsaved_visit_suffix).size()) + unsaved_visit_lab_suffix;
    data_file l;
    const int error = file_create_new(l, lab_name.c_str(), 1);
    return error != 0 ? error : file_fill_new(l, lab_name, lab_line.data(), lab_line.size());
}

// The state directory of rescued visits, made (for this user only) when it
// is missing. 0 or the error number.
int make_state_dir(const std::string& dir) {
    for (size_t slash = dir.find('/', 1); ; slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        const int error = directory_create(part.c_str(), 0700);
        if (error != 0 && !(error == io_file_exists && directory_exists(part.c_str()))) return error;
        if (slash == std::string::npos) return 0;
    }
}

// Stores the visit alone in a new file outside the lab, in the state
// directory, with the lab's path beside it. 0 or the error number of the
// visit's file; when only the lab's path could not be saved, lab_problem
// says so.
int rescue_outside(const person_record& visit, std::string& name, std::string& lab_problem) {
    const std::string dir = rescue_state_dir();
    name = dir.empty() ? std::string("the state directory") : dir;
    if (dir.empty()) return io_path_not_found;
    if (const int error = make_state_dir(dir)) return error;
    std::string dat;
    const int error =
        file_create_unpredictable_whole(unsaved_stem(dir + "/"), unsaved_visit_suffix, &visit, record_bytes, dat);
    if (error != 0) return error;
    name = dat;
    std::string lab_name;
    if (const int lab_error = name_the_lab(dat, lab_name)) {  // the visit is safe even so
        lab_problem = ", but the lab's path could not be saved in " + lab_name + " (error " +
                      std::to_string(lab_error) + ")";
    }
    return 0;
}

// The visit could not go into people.dat: rescues it beside people.dat, or
// else outside the lab, and says where in unstored_visit.
void store_failed(int error, const char* place, const person_record& visit) {
    std::string rescued;
    int rescue_error =
        file_create_unpredictable_whole(unsaved_stem(""), unsaved_visit_suffix, &visit, record_bytes, rescued);
    std::string where = place;
    if (rescue_error == 0) {
        where += "; the visit is saved in " + rescued;
    } else {
        if (rescued.empty()) rescued = unsaved_stem("") + "*" + unsaved_visit_suffix;
        where += "; the visit could not be saved in " + rescued + " (error " + std::to_string(rescue_error) + ")";
        std::string lab_problem;
        rescue_error = rescue_outside(visit, rescued, lab_problem);
        if (rescue_error == 0) {
            where += ", so it is saved outside the lab in " + rescued + lab_problem;
        } else {
            where += " nor in " + rescued + " (error " + std::to_string(rescue_error) + ")";
        }
    }
    unstored_visit.error = error;
    unstored_visit.report = where;
    unstored_visit.saved_in = rescue_error == 0 ? rescued : "";
    if (rescue_error == 0) visit_log_rescued(rescued);
    else visit_log_end();
}

}  // namespace

int32_t people_record_total(data_file& f, const char* place) {
    bool partial = false;
    const long whole = whole_bytes(f, place, partial) / record_bytes;
    if (partial) {
        file_seek_bytes(f, whole * record_bytes, place);
        file_read_record(f, chunk, place);  // the record that the file cuts short
    }
    return static_cast<int32_t>(std::min<long>(whole, INT32_MAX));
}

unstored_visit_record unstored_visit;

constexpr unsigned empty_name_lock_wait_ms = 30;

// Under the lock, from counting to flushing: no other station counts or
// writes meanwhile, so visit numbers never repeat and no record is written
// over another. Every failure cuts the file back (still under the lock) and
// rescues the visit.
bool store_visit(const person_record& person, person_record& stored) {
    unstored_visit = unstored_visit_record{};
    const char* place = "people.dat (append_visit)";
    stored = person;
    upper_case(stored.name);
    upper_case(stored.group);
    const bool storing = counted_length(stored.name) > 0;

    locked_append a;
    int visits = 0;
    // With an empty name nothing is stored, so another station's lock only
    // costs a short wait and the visit number, never the program.
    int error = append_begin(a, people_file, record_bytes, storing ? file_lock_wait_ms : empty_name_lock_wait_ms);
    if (!storing && a.busy) {
        stored.visit_no = 0;
        append_close(a);
        visit_log_end();
        return true;
    }
    const bool torn = error == 0 && register_size_of(a.size).left_over != 0;
    if (torn) error = io_disk_read_error;  // damaged
    if (error == 0) error = count_visits(a.file, a.size / record_bytes, stored.name, visits);
    stored.visit_no = static_cast<int16_t>(error == 0 ? visit_number(visits + 1) : 0);
    if (error == 0 && storing) error = append_write(a, &stored, record_bytes);
    const int close_error = append_close(a);  // releases the lock
    if (error != 0 && storing) {
        store_failed(error, place, stored);
        unstored_visit.torn = torn;
        return false;
    }
    // The record is in people.dat and flushed (only the close may have failed).
    if (storing) visit_log_stored(a.size / record_bytes + 1, stored.visit_no);
    else visit_log_end();
    if (error == 0) error = close_error;  // the record is stored and flushed
    if (error != 0) {
        unstored_visit = {error, place, storing ? people_file : ""};
        return false;
    }
    return true;
}

int rescue_state_dir_made(std::string& dir) {
    dir = rescue_state_dir();
    return dir.empty() ? io_path_not_found : make_state_dir(dir);
}

void report_unstored_visit() { runtime_error_report(unstored_visit.error, unstored_visit.report.c_str()); }

void append_visit() {
    person_record stored{};
    const bool ok = store_visit(current_person, stored);
    current_person = stored;
    if (!ok) report_unstored_visit();
}

void read_people_page(int32_t page, uint8_t& count, person_record (&page_records)[page_records_count]) {
    const char* place = "people.dat (loe_lehekylg)";
    data_file f;
    if (file_open_existing(f, people_file, record_bytes, file_access::read_only) != 0) {
        halt_with_message("ERROR: Crash in function loe_lehekylg (probably missing file people.dat)", 0);
    }
    std::memset(page_records, 0, sizeof page_records);
    count = 0;

    // Go straight to the page. The records before it are whole, except when
    // the page lies beyond a partial last record: then reading starts at that
    // record and stops with the read error, as a reading from the start would.
    bool partial = false;
    const long whole = whole_bytes(f, place, partial) / record_bytes;
    const long first = std::min(static_cast<long>(page_records_count) * (std::max<long>(page, 1) - 1), whole);
    const long on_page = std::min<long>(page_records_count, whole - first);
    file_seek_bytes(f, first * record_bytes, place);
    while (count < on_page || (partial && count == on_page && count < page_records_count)) {
        person_record& r = page_records[count];
        file_read_record(f, &r, place);  // the partial record: the read error
        r.name.length = static_cast<uint8_t>(counted_length(r.name));
        r.group.length = static_cast<uint8_t>(counted_length(r.group));
        ++count;
    }
    file_close(f, place);
}
