// The settings files read into their tables and written from them (the
// files' layouts and names: lab/settings_records.h).
#pragma once

#include "lab/settings_records.h"
#include "settings/settings_tables.h"

// The settings table of file i of settings_file_layouts (elements 0..3).
void* settings_file_table(int i);

// At start-up: fills all five tables from their files, colors.dat first and
// speed.dat last.
void load_settings();

// Writes all five tables to their files, in the same order.
void save_settings();

// Reads a settings file into `table`, whose element n (n = 1..3) starts at
// byte n * record_size. A file that cannot be opened leaves the table as it
// is, without a message (so does a FIFO, device or directory of that
// name); it is opened for reading only, so a write-protected
// file is still read. What is read follows settings_size_of: records after
// the third are ignored; a record cut short by the end of the file is stored
// as far as it goes, then ends the program with the run-time error report
// (100).
void read_settings_file(const char* name, unsigned record_size, void* table);

// Writes elements 1, 2 and 3 of `table` as the new contents of the file,
// replacing it whole (file_replace): a failure or a kill leaves the old
// contents or the new. Any failure (a write-protected file, one that is not
// a regular file, a full disk) ends the program with the run-time error
// report.
void write_settings_file(const char* name, unsigned record_size, const void* table);
