// Appending to a file of the lab that every station writes (people.dat,
// trials.csv, export.txt): from the first look at the file to the flush of
// the new bytes the stations' lock is held (file_lock: the lock of
// NAME.lock, which only a user who may write the file can take), so two
// stations never mix their bytes; a failure cuts the file back to what it
// was, so it never holds half of an append. Readers take no lock: each
// append is one write of whole rows or records.
//
//   locked_append a;
//   int error = append_begin(a, name, record_size);
//   ... look at a.file under the lock; set a.at and a.tail to write
//       somewhere before the end ...
//   if (error == 0) error = append_write(a, bytes, n);
//   const int close_error = append_close(a);  // releases the lock
#pragma once

#include <cstddef>
#include <string>

#include "base/files.h"

struct locked_append {
    data_file file;
    const char* name = "";
    long size = 0;     // the file's length when the lock was taken
    long at = 0;       // where the new bytes go: size, unless the caller moves it back
    std::string tail;  // the bytes from `at` on, cut away by the append and put back on failure
    bool busy = false; // the lock was still held by another station when the wait ended
};

// Opens `name` for reading and writing (created when missing; an existing
// file is never cut), takes the lock (waiting up to lock_wait_ms) and looks
// at the size. 0 or the error number; a.busy when the lock is still held
// elsewhere; a.file stays open for append_close, also after a failure.
int append_begin(locked_append& a, const char* name, unsigned record_size,
                 unsigned lock_wait_ms = file_lock_wait_ms);

// Cuts the file at a.at, writes the n bytes there and flushes them to the
// disk, and with them the directory when the file was empty (a new file's
// name). On failure the file is put back as it was: cut back to a.at and
// a.tail written again. 0 or the error number.
int append_write(locked_append& a, const void* data, size_t n);

// Closes the file, which releases the lock: 0 or the error number (the
// bytes are flushed already; only the close failed).
int append_close(locked_append& a);
