// The torn last row of a CSV log that stations append to (trials.csv,
// visits.csv): the bytes after its last LF (no cell holds a CR or LF). A
// last row that lacks only its LF (it ends with CR) is whole but for it.
#pragma once

#include <string>

#include "base/files.h"

struct torn_row {
    std::string bytes;      // after the last LF; empty: the log ends with a whole row
    bool lacks_lf = false;  // `bytes` is a whole row but for its LF
    bool found = true;      // the last LF, or the file's beginning, is within the bytes looked at
};

// Bytes from the end looked at by a writer, which must not read a large
// log whole before each append.
constexpr long torn_row_window = 65536;

// The torn last row of the open file `f` of `size` bytes, looking back at
// most `window` bytes (0: as far as the last LF). A short read is an error.
// 0 or the error number.
int torn_row_of(data_file& f, long size, long window, torn_row& torn);
