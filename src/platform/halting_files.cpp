// The file operations that stop the program when they fail.
#include "platform/halting_files.h"

#include "platform/halt.h"

long file_size_bytes(data_file& f, const char* place) {
    long size = 0;
    // runtime_error_report never returns, so `size` is handed back only after a successful query;
    // the operations below rely on the same.
    if (const int error = file_try_size(f, size)) runtime_error_report(error, place);
    return size;
}

long file_position_bytes(data_file& f, const char* place) {
    long position = 0;
    if (const int error = file_try_position(f, position)) runtime_error_report(error, place);
    return position;
}

bool file_at_end(data_file& f, const char* place) {
    // Either query can end the program. With >=, a position past the end, say 12 in a 10-byte
    // file, also counts as the end.
    return file_position_bytes(f, place) >= file_size_bytes(f, place);
}

void file_seek_bytes(data_file& f, long offset, const char* place) {
    if (const int error = file_try_seek(f, offset)) runtime_error_report(error, place);
}

size_t file_read_bytes(data_file& f, void* data, size_t n, const char* place) {
    size_t done = 0;
    // A short read is no error here; the caller must compare the returned count with n.
    if (const int error = file_try_read(f, data, n, done)) runtime_error_report(error, place);
    return done;
}

void file_read_record(data_file& f, void* record, const char* place) {
    // `record` needs room for f.record_size bytes. With 128-byte records and 100 bytes left, 100
    // != 128 ends the program.
    if (file_read_bytes(f, record, f.record_size, place) != f.record_size) {
        runtime_error_report(io_disk_read_error, place);
    }
}

void file_write_bytes(data_file& f, const void* data, size_t n, const char* place) {
    if (const int error = file_try_write(f, data, n)) runtime_error_report(error, place);
}

void file_truncate_bytes(data_file& f, long length, const char* place) {
    if (const int error = file_try_truncate(f, length)) runtime_error_report(error, place);
}

void file_close(data_file& f, const char* place) {
    if (const int error = file_try_close(f)) runtime_error_report(error, place);
}
