// The file system calls of a machine. The file layer (files.h) and the
// front make every call to the file system through these, so that the sim
// can make any one of them fail. Each behaves as the POSIX call it names:
// -1 and errno on failure. The file layer needs only these, so a program
// without the rest of the machine (pptb-data) links them alone
// (posix/files.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct stat;

int backend_file_open(const char* path, int flags, unsigned mode);
int backend_file_close(int fd);
long backend_file_read(int fd, void* data, size_t n);
long backend_file_write(int fd, const void* data, size_t n);
long backend_file_seek(int fd, long offset, int whence);
int backend_file_stat(int fd, struct stat& st);
int backend_file_truncate(int fd, long length);
int backend_file_sync(int fd);
int backend_file_chmod(int fd, unsigned mode);
int backend_file_rename(const char* from, const char* to);
// rename that never replaces: fails with EEXIST when `to` exists (renameat2
// with RENAME_NOREPLACE; EINVAL where the file system cannot do it).
int backend_file_rename_new(const char* from, const char* to);
int backend_file_remove(const char* path);
// link: a second name for a file; fails with EEXIST when `to` exists.
int backend_file_link(const char* from, const char* to);
// The fcntl record lock on the whole file. F_WRLCK waits up to wait_ms of
// real time while another process holds a lock, then fails with EAGAIN;
// F_UNLCK releases.
int backend_file_lock(int fd, short type, unsigned wait_ms);
// Sets `held` to whether another process holds a lock on the file (F_GETLK).
int backend_file_lock_held(int fd, bool& held);
// open's descriptor made blocking again (fcntl F_SETFL without O_NONBLOCK).
int backend_file_set_blocking(int fd);
// fchown.
int backend_file_chown(int fd, unsigned owner, unsigned group);
// stat and lstat of a path.
int backend_path_stat(const char* path, struct stat& st);
int backend_path_lstat(const char* path, struct stat& st);
// realpath: the path with every symlink followed.
int backend_path_resolve(const char* path, std::string& resolved);
// access.
int backend_path_access(const char* path, int mode);
// mkdir.
int backend_directory_create(const char* path, unsigned mode);
// rmdir: an empty directory removed.
int backend_directory_remove(const char* path);
// The names of a directory's entries (opendir, readdir, closedir), in the
// order in which the directory gives them.
int backend_directory_names(const char* path, std::vector<std::string>& names);
