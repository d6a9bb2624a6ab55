// people.dat, the register, as the program appends to it and reads it (its
// layout: lab/register_records.h). Records are only ever appended.
#pragma once

#include <cstdint>
#include <string>

#include "lab/register_records.h"
#include "base/files.h"

constexpr int page_records_count = 10;  // records to a page of the browser

// Why the last visit was not stored, and where it was saved instead.
struct unstored_visit_record {
    int error = 0;         // 0: stored (or nothing tried yet)
    std::string report;    // the place of the run-time error report
    std::string saved_in;  // the rescued visit's file; empty when it could not be saved
    bool torn = false;     // people.dat is not whole records (pptb-data repair cuts it back)
};
extern unstored_visit_record unstored_visit;

// Stores a copy of `person` as a new record at the end of people.dat
// (created when missing): its name and group upper-cased (a..z only), the
// visit numbered among the records of the same name; `stored` gets that
// copy. An empty name writes nothing (and its copy gets visit number 0
// while another station holds the lock). From
// counting to flushing it holds the exclusive lock on people.dat, so two
// stations on one lab directory never lose or repeat a visit. When the
// record cannot be stored (a read-only or damaged register, a full disk, a
// lock still held elsewhere after file_lock_wait_ms), people.dat is cut back
// to its former length and the record alone goes into a new file beside it,
// people-unsaved-YYYYMMDD-HHMMSS-XXXXXXXX.dat (visit number 0 when the
// register could not be counted; lab/unsaved_visit.h), or, when the
// lab cannot take that file either, into the user's state directory. False
// when the record was not stored: unstored_visit then says why and where
// the visit went, for the results table and report_unstored_visit.
bool store_visit(const person_record& person, person_record& stored);
// The state directory of rescued visits (lab/unsaved_visit.h) in `dir`,
// made for this user only when it is missing: 0 or the error number.
int rescue_state_dir_made(std::string& dir);
// The run-time error report of the visit that store_visit could not store.
[[noreturn]] void report_unstored_visit();
// store_visit of current_person, which becomes the visit as stored; the
// run-time error report when it fails.
void append_visit();

// Reads page `page` (1 for the first) of people.dat into page_records and
// sets count to the number of records on it; the elements from count on are
// empty (all zero). A missing people.dat ends the program with a message and
// exit code 0. Length bytes over 25 come back as 25. A record that another
// station is writing at this moment is not read yet.
void read_people_page(int32_t page, uint8_t& count, person_record (&page_records)[page_records_count]);

// The number of whole records in an open people.dat. A partial last record
// that nobody is writing is read, so a file that is not whole records ends
// the program with the read error.
int32_t people_record_total(data_file& f, const char* place);
