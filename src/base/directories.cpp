/*
 * Turns the outcome of single backend calls into a bool or an I/O error number, the number chosen
 * from errno straight after the failure. No state is kept between calls.
 */
#include "base/directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/backend_files.h"
#include "base/io_errors.h"

int directory_create(const char* name, unsigned mode) {
    if (backend_directory_create(name, mode) == 0) return 0;
    switch (errno) {
    case EEXIST: return io_file_exists;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return io_path_not_found;
    case ENOSPC:
    case EDQUOT: return io_disk_write_error;
    default: return io_access_denied;
    }
}

bool directory_exists(const char* name) {
    struct stat st;
    // Follows symlinks, so a link to a directory counts; any failed stat reads as false.
    return backend_path_stat(name, st) == 0 && S_ISDIR(st.st_mode);
}

bool directory_writable(const char* name) { return backend_path_access(name, W_OK) == 0; }

int directory_names(const std::string& dir, std::vector<std::string>& names) {
    if (backend_directory_names(dir.empty() ? "." : dir.c_str(), names) != 0) {
        switch (errno) {
        case ENOENT: return io_path_not_found;
        case ENOTDIR: return io_path_not_found;
        case EIO: return io_disk_read_error;
        default: return io_access_denied;
        }
    }
    // The backend gives the names in the directory's own order; sorting makes the result
    // repeatable.
    std::sort(names.begin(), names.end());
    return 0;
}

int directory_mode(const char* name, unsigned& mode) {
    struct stat st;
    if (backend_path_stat(name, st) != 0) return errno == ENOENT ? io_file_not_found : io_disk_read_error;
    // Drops the file type bits: 041777 becomes 01777. On failure `mode` is left as it was.
    mode = st.st_mode & 07777;
    return 0;
}

int path_resolve(const char* path, std::string& resolved) {
    if (backend_path_resolve(path, resolved) != 0) return errno == ENOENT ? io_file_not_found : io_disk_read_error;
    return 0;
}
