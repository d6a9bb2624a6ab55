// The file system calls of the real machine: the POSIX calls themselves.
#include "platform/backend.h"
#include "platform/record_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// `mode` counts only when `flags` creates the file, and less the umask: 0666 under 022 gives 0644.
int backend_file_open(const char* path, int flags, unsigned mode) { return ::open(path, flags, mode); }
int backend_file_close(int fd) { return ::close(fd); }
long backend_file_read(int fd, void* data, size_t n) { return ::read(fd, data, n); }
// May write fewer than n bytes without failing; only the returned count tells.
long backend_file_write(int fd, const void* data, size_t n) { return ::write(fd, data, n); }
long backend_file_seek(int fd, long offset, int whence) { return ::lseek(fd, offset, whence); }
int backend_file_stat(int fd, struct stat& st) { return ::fstat(fd, &st); }
// The file offset stays: cut to 0 with the offset at 100, the next write there leaves 100 zero
// bytes before it.
int backend_file_truncate(int fd, long length) { return ::ftruncate(fd, length); }
int backend_file_sync(int fd) { return ::fsync(fd); }
int backend_file_chmod(int fd, unsigned mode) { return ::fchmod(fd, mode); }
// Replaces an existing `to` in one step, so that name is never missing.
int backend_file_rename(const char* from, const char* to) { return ::rename(from, to); }
int backend_file_remove(const char* path) { return ::unlink(path); }

int backend_file_lock(int fd, short type, unsigned wait_ms) { return record_lock(fd, type, wait_ms); }
int backend_file_lock_held(int fd, bool& held) { return record_lock_held(fd, held); }
