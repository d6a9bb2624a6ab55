// The file operations that stop the program when they fail: each ends it
// with the run-time error report (halt.h) at `place`, carrying the I/O error
// number that the file layer's form (files.h) returns.
#pragma once

#include "base/files.h"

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
void file_close(data_file& f, const char* place);
