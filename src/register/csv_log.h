// The lab's CSV logs (trials.csv, visits.csv): rows appended at the end in
// one write, under the lock that keeps two stations' rows apart, flushed,
// and cut back on failure, so a log holds whole rows only.
#pragma once

#include <string>

// Appends `rows` (whole rows, each ending CR LF) to the log `file`, with
// `header` first when the file is new or empty. A last row torn by a crash
// or a power loss (it may end inside a quoted cell) is cut off first and
// kept in a side file beside the log, STEM-torn-YYYYMMDD-HHMMSS-XXXXXXXX.csv,
// so the new rows never run on from it; a row that lacks only its LF gets
// it. When the side file cannot be made, the torn row is ended where it is
// (its quote closed). 0 or the I/O error number; `written` (when given)
// says whether the rows are in the log, flushed (only the close may have
// failed after them).
int csv_log_append(const char* file, const std::string& header, const std::string& rows, const char* stem,
                   bool* written = nullptr);

// Keeps `bytes` in a new file DIR + STEM-KIND-YYYYMMDD-HHMMSS-XXXXXXXX.csv
// (`dir` "" for the lab, or ending in '/'), made new with a name nobody can
// guess, flushed with its directory; nothing is left on failure. `name` is
// the file's name. 0 or the error number.
int csv_log_keep_aside(const std::string& bytes, const std::string& dir, const char* log_stem, const char* kind,
                       std::string& name);

// The words of the station state and the console for a log that cannot be
// written: "trials.csv cannot be written (I/O error 101); the tests go on
// without it", or the refusal of a file the program does not follow.
std::string csv_log_problem(const char* file, int error);
