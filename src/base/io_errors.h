// The I/O error numbers of the file layer and of the run-time error report.
#pragma once

constexpr int io_file_not_found = 2;
constexpr int io_path_not_found = 3;
constexpr int io_access_denied = 5;
constexpr int io_file_exists = 80;  // a file to be created exists already
constexpr int io_disk_read_error = 100;
constexpr int io_disk_write_error = 101;
