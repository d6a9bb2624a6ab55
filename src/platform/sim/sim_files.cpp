// The sim's file system calls: the real POSIX calls on the test's scratch
// directory, each counted and each one able to fail as planned, and a disk
// that may hold only so many more bytes.
#include "platform/sim/sim_files.h"

#include <dirent.h>
#include <time.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>

#include "platform/backend.h"
#include "base/record_lock.h"
#include "platform/sim/sim.h"

namespace {

// The counters are indexed by enumerator, so remove must stay the highest-valued kind; one placed
// after it would index past the end of done.
constexpr size_t op_kinds = static_cast<size_t>(sim_file_op::remove) + 1;

struct file_machine {
    std::array<long, op_kinds> done{};  // operations so far, by kind (any: all)
    long long disk_free = -1;
    bool planned = false;
    sim_file_op fault_op = sim_file_op::any;
    long fault_at = 0;  // the count of fault_op at which the fault comes
    sim_file_error fault_error = sim_file_error::io_error;
    bool persistent = false;
    bool hit = false;
    sim_file_op failed = sim_file_op::any;
    long lock_wait_ms = -1;
    bool no_links = false;  // a file system without hard links (FAT)
};

file_machine files;
// What another user does in the lab just before the next rename or link.
std::function<void(const char* from, const char* to)> before_rename;
// Descriptors the program has open; a halted program's are closed at the
// next start, as a process's end would close them.
std::set<int> open_fds;

int errno_of(sim_file_error e, sim_file_op op) {
    switch (e) {
    case sim_file_error::disk_full: return op == sim_file_op::lock ? ENOLCK : ENOSPC;
    case sim_file_error::access_denied: return EACCES;
    case sim_file_error::io_error:
    case sim_file_error::short_write:
    case sim_file_error::killed: return EIO;
    }
    return EIO;
}

// Counts an operation; true when it is to fail (errno is then set).
bool fails(sim_file_op op) {
    const long any_n = ++files.done[static_cast<size_t>(sim_file_op::any)];
    const long op_n = ++files.done[static_cast<size_t>(op)];
    if (!files.planned || (files.fault_op != sim_file_op::any && files.fault_op != op)) return false;
    const long n = files.fault_op == sim_file_op::any ? any_n : op_n;
    if (n != files.fault_at && !(files.persistent && n > files.fault_at)) return false;
    if (files.fault_error == sim_file_error::killed) ::_exit(137);  // as kill -9 would end the process
    if (!files.hit) files.failed = op;
    files.hit = true;
    errno = errno_of(files.fault_error, op);
    return true;
}

}  // namespace

void sim_files_start(long long disk_free_bytes, long lock_wait_ms) {
    for (int fd : open_fds) ::close(fd);
    open_fds.clear();
    files = file_machine{};
    before_rename = nullptr;
    files.disk_free = disk_free_bytes;
    files.lock_wait_ms = lock_wait_ms;
}

// Replaces any earlier plan and forgets its hit; nth of 0 or less plans no fault at all.
void sim_fail_file_op(long nth, sim_file_error error, sim_file_op op, bool persistent) {
    files.planned = nth > 0;
    files.fault_op = op;
    // nth counts from now, so operations already done are added.
    files.fault_at = files.done[static_cast<size_t>(op)] + nth;
    files.fault_error = error;
    files.persistent = persistent;
    files.hit = false;
    files.failed = sim_file_op::any;
}

void sim_before_rename(std::function<void(const char* from, const char* to)> act) { before_rename = std::move(act); }

void sim_files_without_links(bool without) { files.no_links = without; }

namespace {

// The act planned for the next rename or link, done once.
void act_before_rename(const char* from, const char* to) {
    if (!before_rename) return;
    const auto act = std::move(before_rename);
    before_rename = nullptr;
    act(from, to);
}

}  // namespace

long sim_file_ops(sim_file_op op) { return files.done[static_cast<size_t>(op)]; }
bool sim_file_fault_hit() { return files.hit; }
sim_file_op sim_failed_file_op() { return files.failed; }

int backend_file_open(const char* path, int flags, unsigned mode) {
    if (fails(sim_file_op::open)) return -1;
    const int fd = ::open(path, flags, mode);
    if (fd >= 0) open_fds.insert(fd);
    return fd;
}

int backend_file_close(int fd) {
    // Erased before the fault check because both paths release the descriptor. Left in the set,
    // its number could belong to another file by the time the next start closes it.
    open_fds.erase(fd);
    if (fails(sim_file_op::close)) {
        ::close(fd);  // a failed close still releases the descriptor
        return -1;
    }
    return ::close(fd);
}

long backend_file_read(int fd, void* data, size_t n) {
    if (fails(sim_file_op::read)) return -1;
    return ::read(fd, data, n);
}

namespace {

// The disk holds only disk_free more bytes: a write that grows a file takes
// space, one over bytes already there takes none, a cut gives space back.
long file_length(int fd) {
    // Calls fstat directly so that measuring adds nothing to the counts a test relies on.
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

}  // namespace

long backend_file_write(int fd, const void* data, size_t n) {
    if (fails(sim_file_op::write)) {
        if (files.fault_error != sim_file_error::short_write) return -1;
        // A short write of 100 bytes stores 50 and returns 50, so the caller sees a partial
        // success. Writing the rest at the end of the file then finds no space. With n = 1 the
        // half is 0 and the call fails at once.
        const long half = ::write(fd, data, n / 2);
        files.disk_free = 0;  // full from now on
        if (half <= 0) {
            errno = ENOSPC;
            return -1;
        }
        return half;
    }
    if (files.disk_free < 0) return ::write(fd, data, n);
    const long length = file_length(fd);
    const long position = ::lseek(fd, 0, SEEK_CUR);
    // With 10 bytes free, length 100 and position 80, room is 30: a write of 50 stores 20 bytes
    // over old ones and 10 new, and returns 30. A position beyond the end adds no room.
    const long long room = files.disk_free + std::max(0L, length - position);
    const size_t allowed = static_cast<size_t>(std::min<long long>(room, static_cast<long long>(n)));
    // A write of 0 bytes is not a full disk and goes on to the real call.
    if (allowed == 0 && n > 0) {
        errno = ENOSPC;
        return -1;
    }
    const long written = ::write(fd, data, allowed);
    // Charged by the measured growth, not by the bytes asked for, so a real write that fails takes
    // no space.
    files.disk_free -= std::max(0L, file_length(fd) - length);
    return written;
}

long backend_file_seek(int fd, long offset, int whence) {
    if (fails(sim_file_op::seek)) return -1;
    return ::lseek(fd, offset, whence);
}

int backend_file_stat(int fd, struct stat& st) {
    if (fails(sim_file_op::stat)) return -1;
    return ::fstat(fd, &st);
}

int backend_file_truncate(int fd, long length) {
    if (fails(sim_file_op::truncate)) return -1;
    const long before = file_length(fd);
    const int r = ::ftruncate(fd, length);
    // Cutting 100 bytes to 60 gives 40 back; lengthening changes nothing here.
    if (r == 0 && files.disk_free >= 0) files.disk_free += std::max(0L, before - length);
    return r;
}

int backend_file_sync(int fd) {
    if (fails(sim_file_op::flush)) return -1;
    return ::fsync(fd);
}

int backend_file_chmod(int fd, unsigned mode) {
    if (fails(sim_file_op::chmod)) return -1;
    return ::fchmod(fd, mode);
}

int backend_file_rename(const char* from, const char* to) {
    if (fails(sim_file_op::rename)) return -1;
    act_before_rename(from, to);
    return ::rename(from, to);
}

int backend_file_rename_new(const char* from, const char* to) {
    if (fails(sim_file_op::rename)) return -1;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int backend_file_remove(const char* path) {
    if (fails(sim_file_op::remove)) return -1;
    return ::unlink(path);
}

int backend_file_link(const char* from, const char* to) {
    if (fails(sim_file_op::rename)) return -1;
    if (files.no_links) {
        errno = EPERM;  // as vfat answers
        return -1;
    }
    act_before_rename(from, to);
    return ::link(from, to);
}

// The wait for a lock that another process holds takes virtual time, as it
// takes the program's time on the real machine: the real time waited, or the
// whole wait the program asked for when the lock is still held at its end
// (also when lock_wait_ms has cut the real wait short).
int backend_file_lock(int fd, short type, unsigned wait_ms) {
    if (fails(sim_file_op::lock)) return -1;
    const bool capped = files.lock_wait_ms >= 0 && static_cast<unsigned long>(files.lock_wait_ms) < wait_ms;
    timespec start{}, end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const int result = record_lock(fd, type, capped ? static_cast<unsigned>(files.lock_wait_ms) : wait_ms);
    const int lock_errno = errno;
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const long long waited_us = (end.tv_sec - start.tv_sec) * 1000000LL + (end.tv_nsec - start.tv_nsec) / 1000;
    if (result != 0 && lock_errno == EAGAIN) {
        sim_time_passes(uint64_t(wait_ms) * 1000);
    } else if (waited_us >= 1000) {
        sim_time_passes(uint64_t(waited_us));  // a holder that let go meanwhile
    }
    errno = lock_errno;
    return result;
}

int backend_file_lock_held(int fd, bool& held) {
    if (fails(sim_file_op::lock)) return -1;
    return record_lock_held(fd, held);
}

int backend_file_set_blocking(int fd) {
    // One counted operation, of kind stat, covers both fcntl calls.
    if (fails(sim_file_op::stat)) return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    // A failed F_GETFL gives -1, which must not be written back as flags; otherwise only
    // O_NONBLOCK is cleared.
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int backend_file_chown(int fd, unsigned owner, unsigned group) {
    if (fails(sim_file_op::chmod)) return -1;
    return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group));
}

int backend_path_stat(const char* path, struct stat& st) {
    if (fails(sim_file_op::stat)) return -1;
    return ::stat(path, &st);
}

int backend_path_lstat(const char* path, struct stat& st) {
    if (fails(sim_file_op::stat)) return -1;
    return ::lstat(path, &st);
}

int backend_path_resolve(const char* path, std::string& resolved) {
    if (fails(sim_file_op::stat)) return -1;
    char buffer[PATH_MAX];
    // On failure resolved keeps its old value.
    if (::realpath(path, buffer) == nullptr) return -1;
    resolved = buffer;
    return 0;
}

int backend_path_access(const char* path, int mode) {
    if (fails(sim_file_op::stat)) return -1;
    return ::access(path, mode);
}

int backend_directory_create(const char* path, unsigned mode) {
    // Counted as an open, though no descriptor results.
    if (fails(sim_file_op::open)) return -1;
    return ::mkdir(path, mode);
}

int backend_directory_remove(const char* path) {
    if (fails(sim_file_op::remove)) return -1;
    return ::rmdir(path);
}

int backend_directory_names(const char* path, std::vector<std::string>& names) {
    // Cleared first, so a failed call leaves no old names. A whole listing counts as one read, and
    // the names include "." and "..".
    names.clear();
    if (fails(sim_file_op::read)) return -1;
    DIR* d = ::opendir(path);
    if (d == nullptr) return -1;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    return 0;
}
