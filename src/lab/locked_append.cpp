// The locked append with its cut back on failure.
#include "lab/locked_append.h"

namespace {

// The file as it was before append_write: cut back to `at`, the tail again
// after it. Nothing more can be done when this fails.
void put_back(locked_append& a) {
    int error = file_try_truncate(a.file, a.at);
    if (error == 0 && !a.tail.empty() && file_try_seek(a.file, a.at) == 0) {
        (void)file_try_write(a.file, a.tail.data(), a.tail.size());
    }
}

}  // namespace

int append_begin(locked_append& a, const char* name, unsigned record_size, unsigned lock_wait_ms) {
    a.name = name;
    a.size = 0;
    a.at = 0;
    a.tail.clear();
    a.busy = false;
    int error = file_open_or_create(a.file, name, record_size);
    if (error == 0) {
        error = file_lock(a.file, lock_wait_ms);
        a.busy = error != 0 && file_locked_elsewhere(a.file);
    }
    if (error == 0) error = file_try_size(a.file, a.size);
    a.at = a.size;
    return error;
}

int append_write(locked_append& a, const void* data, size_t n) {
    int error = a.tail.empty() ? 0 : file_try_truncate(a.file, a.at);
    if (error == 0) error = file_try_seek(a.file, a.at);
    if (error == 0) error = file_try_write(a.file, data, n);
    if (error == 0) error = file_try_flush(a.file);
    if (error == 0 && a.size == 0) error = file_flush_directory(a.name);
    if (error != 0) put_back(a);
    return error;
}

int append_close(locked_append& a) { return file_try_close(a.file); }
