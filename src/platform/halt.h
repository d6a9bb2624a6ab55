// Program end and the run-time error report.
#pragma once

// I/O error numbers of the run-time error report.
constexpr int io_file_not_found = 2;
constexpr int io_path_not_found = 3;
constexpr int io_access_denied = 5;
constexpr int io_file_exists = 80;  // a file to be created exists already
constexpr int io_disk_read_error = 100;
constexpr int io_disk_write_error = 101;

[[noreturn]] void halt(int code);
// Closes graphics, writes "Runtime error N at PLACE" and ends with code N.
[[noreturn]] void runtime_error_report(int code, const char* place);
// Ctrl-Break checking: kept for the start-up order; a break is never looked
// for while graphics is open.
void set_cbreak(bool on);
