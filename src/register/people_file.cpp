// Appending visits to people.dat and reading it a page at a time.
#include "register/people_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console.h"
#include "files.h"
#include "graph.h"
#include "halt.h"

namespace {

constexpr long record_bytes = sizeof(person_record);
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

// Counts the records of current_person's name in an open people.dat; a
// partial last record is a read error.
int count_visits(data_file& f, const char* place) {
    const long whole = people_record_total(f, place);
    file_seek_bytes(f, 0, place);
    int found = 0;
    for (long done = 0; done < whole;) {
        const long n = std::min(chunk_records, whole - done);
        const size_t want = static_cast<size_t>(n * record_bytes);
        if (file_read_bytes(f, chunk, want, place) != want) runtime_error_report(io_disk_read_error, place);
        for (long i = 0; i < n; ++i) {
            if (same_name(chunk[i].name, current_person.name)) ++found;
        }
        done += n;
    }
    return found;
}

}  // namespace

int32_t people_record_total(data_file& f, const char* place) {
    const long size = file_size_bytes(f, place);
    const long whole = size / record_bytes;
    if (size % record_bytes != 0) {
        file_seek_bytes(f, whole * record_bytes, place);
        file_read_record(f, chunk, place);  // the record that the file cuts short
    }
    return static_cast<int32_t>(std::min<long>(whole, INT32_MAX));
}

void append_visit() {
    const char* place = "people.dat (append_visit)";
    upper_case(current_person.name);
    upper_case(current_person.group);

    data_file f;
    long size = 0;
    int visits = 0;
    const int error = file_open_existing(f, people_file, record_bytes, file_access::read_write);
    if (error == io_file_not_found) {
        file_rewrite(f, people_file, record_bytes, place);
    } else if (error != 0) {
        runtime_error_report(error, place);  // an existing register is never recreated
    } else {
        size = file_size_bytes(f, place);
        visits = count_visits(f, place);
        file_seek_bytes(f, size, place);
    }
    current_person.visit_no = static_cast<int16_t>(std::min(visits + 1, 32767));

    if (counted_length(current_person.name) > 0) {
        int write_error = 0;
        if (!file_try_write(f, &current_person, record_bytes, write_error)) {
            file_truncate_bytes(f, size, place);  // no partial record stays behind
            file_close(f, place);
            runtime_error_report(write_error, place);
        }
        file_flush(f, place);
    }
    file_close(f, place);
}

void loe_lehekylg(int32_t page, uint8_t& count, person_record (&page_records)[page_records_count]) {
    const char* place = "people.dat (loe_lehekylg)";
    data_file f;
    if (file_open_existing(f, people_file, record_bytes, file_access::read_only) != 0) {
        close_graph();
        console_write_line("ERROR: Crash in function loe_lehekylg (probably missing file people.dat)");
        halt(0);
    }
    std::memset(page_records, 0, sizeof page_records);
    count = 0;

    // Go straight to the page. The records before it are whole, except when
    // the page lies beyond a partial last record: then reading starts at that
    // record and stops with the read error, as a reading from the start would.
    const long whole = file_size_bytes(f, place) / record_bytes;
    const long first = static_cast<long>(page_records_count) * (std::max<long>(page, 1) - 1);
    file_seek_bytes(f, std::min(first, whole) * record_bytes, place);
    while (count < page_records_count && !file_at_end(f, place)) {
        person_record& r = page_records[count];
        file_read_record(f, &r, place);
        r.name.length = static_cast<uint8_t>(counted_length(r.name));
        r.group.length = static_cast<uint8_t>(counted_length(r.group));
        ++count;
    }
    file_close(f, place);
}
