// The file layer: files of fixed-size records and byte files. Every open is
// non-blocking and takes only a regular file (a FIFO, device, socket or
// directory is refused). A symlink is followed only when it belongs to the
// user who runs the program or to the owner of its directory; another
// user's link is refused (error 5) and file_refusal says so. Every operation
// returns the I/O error number (0 on success); none of them stops the
// program (the forms that do: halting_files.h). It needs only the machine's
// file system calls (backend_files.h), so the sim can make any of them
// fail, and pptb-data links it with the real machine's calls alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/io_errors.h"

struct data_file {
    int fd = -1;
    unsigned record_size = 1;
    const char* name = "";
    int lock_fd = -1;  // the open lock file while file_lock holds its lock
};

enum class file_access { read_only, read_write };

// How long a lock waits for another station that holds it. A holder needs
// only milliseconds; a station that hangs with the lock held must not freeze
// this one for ever.
constexpr unsigned file_lock_wait_ms = 10000;

// 0 on success, otherwise the I/O error number (2, 3, 5, ...). A file that
// is not a regular file is 5.
int file_open_existing(data_file& f, const char* name, unsigned record_size, file_access access);
// Opens for reading and writing, creating an empty file when it is missing;
// an existing file is never cut. 0 or the error number.
int file_open_or_create(data_file& f, const char* name, unsigned record_size);
// Creates a file that must not exist yet, for writing: 0, io_file_exists, or
// another error number.
int file_create_new(data_file& f, const char* name, unsigned record_size);
// Creates a new file, for writing, named stem + eight random letters and
// digits + suffix: nobody can guess the name, so nobody can plant anything
// there first, and an existing file is never opened (O_CREAT, O_EXCL,
// O_NOFOLLOW; another name is tried when one is taken). `name` is the name
// made. 0 or the error number.
int file_create_unpredictable(data_file& f, const std::string& stem, const std::string& suffix, unsigned record_size,
                              std::string& name);
// Writes `n` bytes into `f`, a file just made new as `name`, and flushes it
// with its directory; on failure the file is removed, so nothing is left
// half written. 0 or the error number.
int file_fill_new(data_file& f, const std::string& name, const void* bytes, size_t n);
// file_create_unpredictable, then file_fill_new: a new file of those bytes
// whose name nobody could guess, whole or absent. 0 or the error number.
int file_create_unpredictable_whole(const std::string& stem, const std::string& suffix, const void* bytes, size_t n,
                                    std::string& name);
bool file_exists(const char* name);

// Why the last open or replacement was refused, when it was refused for a
// symlink that is not followed ("sound.dat is a symlink of user 1001, ...")
// or for another file put in place of a saved one ("colors.dat: another
// file was put in place of the saved one; ..."); null otherwise.
const char* file_refusal();
// No refusal kept, as at program start.
void files_reset();
// Empty when `name` is not a symlink or is one that is followed; otherwise
// why it is not ("a symlink of user 1001, who is neither ...").
std::string file_link_problem(const char* name);

// Replaces the whole content of `name` with n bytes, so that a failure or a
// kill at any moment leaves the old content or the new, never a mix: the
// bytes go to a new file in the same directory, which is flushed and renamed
// over the old one, and then the directory is flushed. The old file's
// permission bits are kept; through a symlink, the file it points to is
// replaced. An existing file that is not a regular file or cannot be
// written is refused (5) and left as it is. When the name then holds
// another file than the one written (someone who may write the directory
// put it at the new file's name), that file is moved aside untouched, the
// bytes are written at the name again, and the save is still refused (5,
// file_refusal says what happened). 0 or the error number.
int file_replace(const char* name, const void* data, size_t n);

// Creates `name`, which must not exist, with n bytes, so that a failure or a
// kill at any moment leaves the whole file under that name or no file of
// that name: the bytes go to a new file in the same directory, which is
// flushed and then linked under the name, and the directory is flushed;
// another file at the name is moved aside and refused, as file_replace
// does. 0, io_file_exists when anything of that name exists, or the error
// number.
int file_create_whole(const char* name, const void* data, size_t n);
// The same written a piece at a time: _begin makes the new file (`fresh`,
// its name, must outlive `f`) and opens `f` for file_try_write; _end, given
// the first error of those writes (0: none), flushes and closes it and
// links it under the name as file_create_whole does, or removes it. Each
// returns 0 or the error number.
int file_create_whole_begin(data_file& f, const char* name, std::string& fresh);
int file_create_whole_end(data_file& f, const char* name, std::string& fresh, int error);

// Links the file `from` under the name `to` as well, never replacing
// anything (on a file system without hard links `from` is renamed to `to`,
// never replacing either). 0, io_file_exists, or the error number.
int file_link_new(const char* from, const char* to);
// Whether the paths `a` and `b` both exist as one and the same file (not
// following a symlink at either).
bool file_same(const char* a, const char* b);
// How many names the file `name` has (its hard links); 0 when it cannot be
// looked at.
unsigned file_link_count(const char* name);

// A new directory of this process in `dir`, made 0700: NAME-HOST-PID- and
// eight random letters and digits, nobody can guess it, so nobody can plant
// anything there first. `made` is its path. 0 or the error number.
int directory_create_own(const std::string& dir, const std::string& name, std::string& made);
// Whether `entry` (a name in a directory) is one that NAME-HOST-PID-... or
// NAME-HOST-PID made by a process of this host that is gone (it was killed
// half-way). Another host's, and a running process's, never are.
bool left_by_gone_process(const std::string& entry, const std::string& name);
// Removes an empty directory the program made; 0 or the error number.
int directory_remove(const char* name);

// Flushes the entries of the directory that holds `name` (after a file was
// created there) to the disk. 0 or the error number.
int file_flush_directory(const char* name);
// Removes a file the program made; 0 or the error number.
int file_remove(const char* name);

// The stations' lock of a file that several stations write: the exclusive
// fcntl lock on the whole of its lock file, NAME.lock beside it (beside the
// file a symlink leads to), held until the file is closed, waiting up to
// wait_ms while another station holds it. The file itself is never locked,
// so a reader (who needs no lock) cannot hold up a writer with a lock of
// its own. The lock file is opened for writing, so only a user who may
// write it can take the lock; it is made on first use, never through a
// symlink, with the file's group and with read and write bits only where
// the file has write bits (people.dat 0664 gives 0660), so a user who may
// only read the file cannot even open it. 0, or the error number (5 when
// the lock is still held elsewhere, or the lock file is refused or cannot
// be opened for writing).
int file_lock(data_file& f, unsigned wait_ms = file_lock_wait_ms);
// Whether another process holds the stations' lock of the file now (it is
// writing). A lock file that this user may not open counts as held: the
// file may be being written.
bool file_locked_elsewhere(data_file& f);
// The name of the lock file of `name`: NAME.lock.
std::string file_lock_name(const char* name);

int file_try_size(data_file& f, long& size);
int file_try_seek(data_file& f, long offset);
int file_try_position(data_file& f, long& position);
// Reads up to n bytes; `done` says how many were read.
int file_try_read(data_file& f, void* data, size_t n, size_t& done);
// Writes all n bytes; on failure some of them may have been written.
int file_try_write(data_file& f, const void* data, size_t n);
int file_try_truncate(data_file& f, long length);
int file_try_flush(data_file& f);
int file_try_close(data_file& f);  // the descriptors (and the lock) are released even when this fails

// Reads a whole small regular file of at most max_bytes into `text`; false
// when it is missing, not a regular file, larger, or cannot be read.
bool file_read_whole(const std::string& path, size_t max_bytes, std::string& text);

