// The file system calls of the real machine: the POSIX calls themselves.
#include "base/backend_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>

#include "base/record_lock.h"

// The wrappers that end in a bare system call hand its result through unchanged: -1 on failure,
// with the reason in errno, which a later call may overwrite.
int backend_file_open(const char* path, int flags, unsigned mode) { return ::open(path, flags, mode); }
int backend_file_close(int fd) { return ::close(fd); }
// May return fewer bytes than n, and 0 at the end of the file, so one call need not fill the
// buffer.
long backend_file_read(int fd, void* data, size_t n) { return ::read(fd, data, n); }
long backend_file_write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }
long backend_file_seek(int fd, long offset, int whence) { return ::lseek(fd, offset, whence); }
int backend_file_stat(int fd, struct stat& st) { return ::fstat(fd, &st); }
int backend_file_truncate(int fd, long length) { return ::ftruncate(fd, length); }
int backend_file_sync(int fd) { return ::fsync(fd); }
int backend_file_chmod(int fd, unsigned mode) { return ::fchmod(fd, mode); }
int backend_file_rename(const char* from, const char* to) { return ::rename(from, to); }
int backend_file_rename_new(const char* from, const char* to) {
    // RENAME_NOREPLACE makes the kernel refuse with EEXIST when the new name is taken, in one
    // step; a check before a plain rename would leave a gap between the two.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int backend_file_remove(const char* path) { return ::unlink(path); }
int backend_file_link(const char* from, const char* to) { return ::link(from, to); }
int backend_directory_remove(const char* path) { return ::rmdir(path); }

int backend_file_lock(int fd, short type, unsigned wait_ms) { return record_lock(fd, type, wait_ms); }
int backend_file_lock_held(int fd, bool& held) { return record_lock_held(fd, held); }

int backend_file_set_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    // F_SETFL replaces the status flags as a set, so the current ones are read first and only
    // O_NONBLOCK is cleared; O_APPEND, for one, survives.
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int backend_file_chown(int fd, unsigned owner, unsigned group) {
    return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group));
}

int backend_path_stat(const char* path, struct stat& st) { return ::stat(path, &st); }
// Unlike stat above, lstat describes a symlink itself, not the file it leads to.
int backend_path_lstat(const char* path, struct stat& st) { return ::lstat(path, &st); }

int backend_path_resolve(const char* path, std::string& resolved) {
    char buffer[PATH_MAX];
    // On failure `resolved` keeps its old value.
    if (::realpath(path, buffer) == nullptr) return -1;
    resolved = buffer;
    return 0;
}

int backend_path_access(const char* path, int mode) { return ::access(path, mode); }
int backend_directory_create(const char* path, unsigned mode) { return ::mkdir(path, mode); }

// The names come in no set order and include "." and ".." where the system lists them; after a
// failed read `names` may hold a partial list.
int backend_directory_names(const char* path, std::vector<std::string>& names) {
    names.clear();
    DIR* d = ::opendir(path);
    if (d == nullptr) return -1;
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    // Saved because closedir may change errno.
    const int error = errno;
    ::closedir(d);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}
