// Files of fixed-size records and byte files in the current directory.
// Opening an existing file reports its error number; every other operation
// that fails ends the program with the run-time error report at `place`.
#pragma once

#include <cstddef>
#include <cstdint>

struct data_file {
    int fd = -1;
    unsigned record_size = 1;
    const char* name = "";
};

enum class file_access { read_only, read_write };

// 0 on success, otherwise the I/O error number (2, 3, 5, ...).
int file_open_existing(data_file& f, const char* name, unsigned record_size, file_access access);
// Creates the file anew (an existing one is cut to 0 bytes).
void file_rewrite(data_file& f, const char* name, unsigned record_size, const char* place);
bool file_exists(const char* name);

long file_size_bytes(data_file& f, const char* place);
long file_position_bytes(data_file& f, const char* place);
bool file_at_end(data_file& f, const char* place);
void file_seek_bytes(data_file& f, long offset, const char* place);
// Reads one whole record; a record cut short by the end of the file is error 100.
void file_read_record(data_file& f, void* record, const char* place);
// Reads up to n bytes; returns how many were read.
size_t file_read_bytes(data_file& f, void* data, size_t n, const char* place);
// Writes all n bytes or ends the program (error 101 on a full disk).
void file_write_bytes(data_file& f, const void* data, size_t n, const char* place);
void file_truncate_bytes(data_file& f, long length, const char* place);
void file_flush(data_file& f, const char* place);  // to the disk
void file_close(data_file& f, const char* place);

// The write primitive, for callers that handle a failed write themselves
// (cut the file back, then report): false and the error number on failure.
bool file_try_write(data_file& f, const void* data, size_t n, int& error);
