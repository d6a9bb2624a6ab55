/*
 * Makes and finds directories, folding mkdir's errno values into a few I/O error numbers: a
 * missing parent is path not found, and an unlisted reason is access denied.
 */
#include "platform/directories.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/halt.h"

int directory_create(const char* name, unsigned mode) {
    if (::mkdir(name, mode) == 0) return 0;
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
    return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}
