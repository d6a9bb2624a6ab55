// Record and byte files on POSIX descriptors, with the I/O error numbers of
// the run-time error report. Every file system call goes through the
// machine's file system calls (the sim can make any one of them fail).
#include "base/files.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/backend_files.h"

namespace {

constexpr int open_flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;  // a FIFO never blocks the open

// A missing file in a missing directory is "path not found".
bool parent_exists(const char* name) {
    std::string path(name);
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat st;
    return backend_path_stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), st) == 0 && S_ISDIR(st.st_mode);
}

int open_error(int e, const char* name) {
    switch (e) {
    case ENOENT: return parent_exists(name) ? io_file_not_found : io_path_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return io_path_not_found;
    case EEXIST: return io_file_exists;
    case ENOSPC:
    case EDQUOT: return io_disk_write_error;
    case EIO: return io_disk_read_error;
    default: return io_access_denied;  // EACCES, EROFS, EISDIR, ENXIO (a FIFO), ...
    }
}

// Writing, cutting, flushing, renaming: access denied or a write error.
int write_error(int e) {
    switch (e) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF: return io_access_denied;
    default: return io_disk_write_error;  // ENOSPC, EDQUOT, EIO, ...
    }
}

std::string refusal;  // why the last open was refused; empty when it was not

std::string directory_of(const std::string& path);

// A lab file that is a symlink is followed only when the link belongs to
// the user who runs the program or to the owner of the directory that holds
// it (the kernel's rule for sticky directories that everyone may write):
// otherwise anyone who may write the lab directory could make the program
// write, with the operator's rights, wherever the link points. Empty when
// `path` may be followed (or is no symlink), otherwise why not.
std::string link_problem(const char* path) {
    struct stat link {}, dir {};
    if (backend_path_lstat(path, link) != 0 || !S_ISLNK(link.st_mode)) return "";
    if (link.st_uid == ::geteuid()) return "";
    if (backend_path_stat(directory_of(path).c_str(), dir) == 0 && dir.st_uid == link.st_uid) return "";
    return "a symlink of user " + std::to_string(link.st_uid) +
           ", who is neither this user nor the owner of its directory; it is not followed";
}

// Refuses a symlink that link_problem forbids: false, with the refusal kept
// for file_refusal.
bool link_allowed(const char* path) {
    const std::string why = link_problem(path);
    if (why.empty()) return true;
    const std::string name(path);
    refusal = name.substr(name.find_last_of('/') + 1) + " is " + why;
    return false;
}

// Opens `name` without blocking and keeps it only when it is a regular file.
// The name itself is opened without following a symlink first; only a link
// that link_problem allows is then followed (and must still be the same
// link after the open).
int open_regular(data_file& f, const char* name, int flags, unsigned record_size) {
    refusal.clear();
    int fd = backend_file_open(name, flags | open_flags | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == ELOOP) {
        struct stat before {}, after {};
        if (backend_path_lstat(name, before) != 0 || !S_ISLNK(before.st_mode)) return io_path_not_found;
        if (!link_allowed(name)) return io_access_denied;
        fd = backend_file_open(name, flags | open_flags, 0666);
        if (fd >= 0 && (backend_path_lstat(name, after) != 0 || after.st_ino != before.st_ino || !link_allowed(name))) {
            backend_file_close(fd);
            if (refusal.empty()) refusal = std::string(name) + " was replaced by another file while it was opened";
            return io_access_denied;
        }
    }
    if (fd < 0) return open_error(errno, name);
    struct stat st;
    if (backend_file_stat(fd, st) != 0) {
        backend_file_close(fd);
        if (flags & O_EXCL) backend_file_remove(name);  // made just now: leave nothing behind
        return io_disk_read_error;
    }
    if (!S_ISREG(st.st_mode)) {
        backend_file_close(fd);
        return io_access_denied;
    }
    if (backend_file_set_blocking(fd) != 0) {
        backend_file_close(fd);
        if (flags & O_EXCL) backend_file_remove(name);
        return io_disk_read_error;
    }
    f.fd = fd;
    f.record_size = record_size == 0 ? 1 : record_size;
    f.name = name;
    return 0;
}

// Letters and digits that nobody can guess, for the names of new files.
std::string random_letters(size_t n) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[64];
    if (n > sizeof bytes) n = sizeof bytes;
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(bytes + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        const unsigned v = i < got ? bytes[i] : static_cast<unsigned>(::random());  // getrandom does not fail on Linux
        text += letters[v % (sizeof letters - 1)];
    }
    return text;
}

// Opens a new file stem + eight random letters and digits + suffix, for
// writing, exclusively: nothing that exists is opened or cut. -1 with errno
// when it cannot be made; `name` is the name made (or the last one tried).
int create_unpredictable(const std::string& stem, const std::string& suffix, std::string& name) {
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + random_letters(8) + suffix;
        fd = backend_file_open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | open_flags, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    return fd;
}

int sync_error(int fd) {
    if (backend_file_sync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;  // nothing to flush there
    return write_error(errno);
}

// The path itself once its symlinks are followed (the file that a
// replacement must replace). A missing path (or a link that points nowhere)
// is itself; a path that cannot be looked at is the read error.
int followed(const char* path, std::string& target) {
    target = path;
    struct stat st;
    if (backend_path_lstat(path, st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : io_disk_read_error;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string resolved;
    if (backend_path_resolve(path, resolved) != 0) return errno == ENOENT ? 0 : io_disk_read_error;
    target = resolved;
    return 0;
}

std::string directory_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the directory's entries (a new name, a rename) to the disk.
int flush_directory(const std::string& directory) {
    const int fd = backend_file_open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return open_error(errno, directory.c_str());
    const int error = sync_error(fd);
    if (backend_file_close(fd) != 0 && error == 0) return write_error(errno);
    return error;
}

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The new file of a replacement is NAME.new-HOST-PID-XXXXXXXX: one
// process's own, so two stations never write into the same one, and
// unpredictable, so that nobody can plant anything at its name beforehand.
std::string new_file_prefix(const std::string& target) {
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    return target + ".new-" + host + "-";
}

// New files left by replacements of `target` on this host whose process is
// gone (it was killed half-way); another host's are never touched.
void remove_stale_new_files(const std::string& target) {
    const std::string prefix = new_file_prefix(target);
    const size_t slash = prefix.find_last_of('/');
    const std::string directory = directory_of(target);
    const std::string name_prefix = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    std::vector<std::string> names;
    if (backend_directory_names(directory.c_str(), names) != 0) return;
    const std::string stem = base_name(target) + ".new";
    for (const std::string& name : names) {
        if (name.rfind(name_prefix, 0) != 0 || !left_by_gone_process(name, stem)) continue;
        backend_file_remove((directory + "/" + name).c_str());  // nothing to lose when this fails
    }
}

// What a replacement must keep of the file it replaces: false and the error
// number when that file exists and is not a regular file one may write.
bool replaceable(const std::string& target, bool& exists, struct stat& old, int& error) {
    exists = false;
    const int fd = backend_file_open(target.c_str(), O_WRONLY | open_flags, 0);
    if (fd < 0) {
        error = errno == ENOENT && parent_exists(target.c_str()) ? 0 : open_error(errno, target.c_str());
        return error == 0;
    }
    const bool looked = backend_file_stat(fd, old) == 0;
    backend_file_close(fd);  // only looked at: nothing to lose when this fails
    if (!looked || !S_ISREG(old.st_mode)) {
        error = looked ? io_access_denied : io_disk_read_error;
        return false;
    }
    exists = true;
    error = 0;
    return true;
}

// Writes the n bytes into a new file of a replacement or a whole creation,
// made new by create_unpredictable from the name of `target` (`fresh` is its
// name), flushed and closed; with the owner, group and permission bits of
// `old` when there is one; `written` is what fstat says of it. 0 or the
// error number; `fresh` may be left behind for the caller to remove (it is
// empty when nothing was made).
int write_fresh(const std::string& target, std::string& fresh, const void* data, size_t n, const struct stat* old,
                struct stat& written) {
    const int fd = create_unpredictable(new_file_prefix(target) + std::to_string(::getpid()) + "-", "", fresh);
    if (fd < 0) {
        const int error = open_error(errno, fresh.c_str());
        fresh.clear();
        return error;
    }
    data_file f;
    f.fd = fd;
    f.name = fresh.c_str();
    int error = 0;
    if (old != nullptr) {
        // Owner and group as far as this user may give them (root always
        // may); the permission bits always.
        if (backend_file_chown(fd, old->st_uid, old->st_gid) != 0) {
            (void)backend_file_chown(fd, static_cast<unsigned>(-1), old->st_gid);
        }
        if (backend_file_chmod(fd, old->st_mode & 07777) != 0) error = write_error(errno);
    }
    if (error == 0) error = file_try_write(f, data, n);
    if (error == 0) error = file_try_flush(f);
    if (error == 0 && backend_file_stat(fd, written) != 0) error = io_disk_read_error;
    const int close_error = file_try_close(f);
    return error != 0 ? error : close_error;
}

// Whether `name` holds the file that was written (`written`), after its new
// file was renamed or linked there. In a directory that others may write
// without the sticky bit, someone can put another file at the new file's
// name between its last write and the rename (a hard link to people.dat,
// say), and the rename then puts that file at `name`. Such a file is never
// written, cut or removed here: it is only moved aside, to an unpredictable
// name that nothing holds (`aside`: NAME.other-XXXXXXXX; empty when it
// could not be moved), so that `name` is no second name of another file and
// that file keeps every byte. 0; 5 for another file; or the read error when
// `name` cannot be looked at.
int check_in_place(const std::string& name, const struct stat& written, std::string& aside) {
    aside.clear();
    struct stat now {};
    if (backend_path_lstat(name.c_str(), now) != 0) return io_disk_read_error;
    if (now.st_dev == written.st_dev && now.st_ino == written.st_ino) return 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string side = name + ".other-" + random_letters(8);
        int moved = backend_file_rename_new(name.c_str(), side.c_str());
        // A file system that cannot refuse to replace: the name was made
        // up just now and nobody could know it.
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) moved = backend_file_rename(name.c_str(), side.c_str());
        if (moved == 0) aside = side;
        if (moved == 0 || errno != EEXIST) break;
    }
    return io_access_denied;
}

// What file_refusal says after check_in_place found another file at `name`:
// where it went, and whether the bytes are at `name` again.
std::string swap_refusal(const std::string& name, const std::string& aside, bool written_again) {
    const std::string what = base_name(name) + ": another file was put in place of the saved one; ";
    if (aside.empty()) return what + "it could not be moved away, and the save failed";
    return what + "it was moved to " + base_name(aside) +
           (written_again ? ", and " + base_name(name) + " was written again" : " and the save failed");
}

// After another file was moved aside from `name`: the n bytes written there
// again, as a new file linked under the name (a link never replaces, so
// anything put there meanwhile stays) and checked as before. 0 when the
// name holds them, flushed.
int write_again(const std::string& name, const void* data, size_t n, const struct stat* old) {
    std::string fresh, aside;
    struct stat written {};
    int error = write_fresh(name, fresh, data, n, old, written);
    if (error == 0 && backend_file_link(fresh.c_str(), name.c_str()) != 0) error = write_error(errno);
    if (!fresh.empty()) backend_file_remove(fresh.c_str());
    if (error == 0) error = check_in_place(name, written, aside);
    return error != 0 ? error : flush_directory(directory_of(name));
}

}  // namespace

int file_open_existing(data_file& f, const char* name, unsigned record_size, file_access access) {
    return open_regular(f, name, access == file_access::read_only ? O_RDONLY : O_RDWR, record_size);
}

int file_open_or_create(data_file& f, const char* name, unsigned record_size) {
    return open_regular(f, name, O_RDWR | O_CREAT, record_size);
}

int file_create_new(data_file& f, const char* name, unsigned record_size) {
    return open_regular(f, name, O_WRONLY | O_CREAT | O_EXCL, record_size);
}

bool file_exists(const char* name) {
    struct stat st;
    return backend_path_stat(name, st) == 0 && S_ISREG(st.st_mode);
}

int file_create_unpredictable(data_file& f, const std::string& stem, const std::string& suffix, unsigned record_size,
                              std::string& name) {
    refusal.clear();
    const int fd = create_unpredictable(stem, suffix, name);
    if (fd < 0) return open_error(errno, name.c_str());
    if (backend_file_set_blocking(fd) != 0) {
        backend_file_close(fd);
        backend_file_remove(name.c_str());
        return io_disk_read_error;
    }
    f.fd = fd;
    f.record_size = record_size == 0 ? 1 : record_size;
    f.name = "";  // `name` may move; the caller keeps it
    return 0;
}

int file_fill_new(data_file& f, const std::string& name, const void* bytes, size_t n) {
    int error = file_try_write(f, bytes, n);
    if (error == 0) error = file_try_flush(f);
    const int close_error = file_try_close(f);
    if (error == 0) error = close_error;
    if (error == 0) error = file_flush_directory(name.c_str());
    if (error != 0) file_remove(name.c_str());
    return error;
}

int file_create_unpredictable_whole(const std::string& stem, const std::string& suffix, const void* bytes, size_t n,
                                    std::string& name) {
    data_file f;
    const int error = file_create_unpredictable(f, stem, suffix, 1, name);
    return error != 0 ? error : file_fill_new(f, name, bytes, n);
}

const char* file_refusal() { return refusal.empty() ? nullptr : refusal.c_str(); }

void files_reset() { refusal.clear(); }

std::string file_link_problem(const char* name) { return link_problem(name); }

int file_replace(const char* name, const void* data, size_t n) {
    refusal.clear();
    if (!link_allowed(name)) return io_access_denied;
    std::string target;
    if (const int error = followed(name, target)) return error;
    bool exists = false;
    struct stat old {};
    int error = 0;
    if (!replaceable(target, exists, old, error)) return error;

    remove_stale_new_files(target);
    std::string fresh;
    struct stat written {};
    error = write_fresh(target, fresh, data, n, exists ? &old : nullptr, written);
    if (error == 0 && backend_file_rename(fresh.c_str(), target.c_str()) != 0) error = write_error(errno);
    if (error != 0) {
        if (!fresh.empty()) backend_file_remove(fresh.c_str());  // the old file stays as it was
        return error;
    }
    std::string aside;
    if (const int swapped = check_in_place(target, written, aside)) {
        if (swapped != io_access_denied) return swapped;
        // The bytes go to the name again, but the save still fails: the
        // operator must hear of it.
        const bool again = !aside.empty() && write_again(target, data, n, exists ? &old : nullptr) == 0;
        refusal = swap_refusal(target, aside, again);
        return io_access_denied;
    }
    return flush_directory(directory_of(target));
}

int file_create_whole_begin(data_file& f, const char* name, std::string& fresh) {
    refusal.clear();
    fresh.clear();
    struct stat st;
    if (backend_path_lstat(name, st) == 0) return io_file_exists;
    if (errno != ENOENT) return open_error(errno, name);
    if (!parent_exists(name)) return io_path_not_found;

    remove_stale_new_files(name);
    const int fd = create_unpredictable(new_file_prefix(name) + std::to_string(::getpid()) + "-", "", fresh);
    if (fd < 0) {
        const int error = open_error(errno, fresh.c_str());
        fresh.clear();
        return error;
    }
    f = data_file{};
    f.fd = fd;
    f.name = fresh.c_str();
    return 0;
}

int file_create_whole_end(data_file& f, const char* name, std::string& fresh, int error) {
    struct stat st, written {};
    if (error == 0) error = file_try_flush(f);
    if (error == 0 && backend_file_stat(f.fd, written) != 0) error = io_disk_read_error;
    const int close_error = file_try_close(f);
    if (error == 0) error = close_error;
    if (error == 0 && backend_file_link(fresh.c_str(), name) != 0) {
        if (errno == EPERM || errno == EOPNOTSUPP) {
            // A file system without hard links (FAT): the name was free a
            // moment ago, so the rename takes it.
            if (backend_path_lstat(name, st) == 0) error = io_file_exists;
            else if (backend_file_rename(fresh.c_str(), name) != 0) error = write_error(errno);
        } else {
            error = errno == EEXIST ? io_file_exists : write_error(errno);
        }
    }
    backend_file_remove(fresh.c_str());  // the name holds the file now, or nothing does
    fresh.clear();
    if (error == 0) {
        std::string aside;
        error = check_in_place(name, written, aside);
        if (error == io_access_denied) refusal = swap_refusal(name, aside, false);
        if (error == 0) error = flush_directory(directory_of(name));
        // Not known to be on the disk, or not known to be the file written:
        // no file at all. (Another file put in place was moved aside.)
        if (error != 0 && refusal.empty()) backend_file_remove(name);
    }
    return error;
}

int file_create_whole(const char* name, const void* data, size_t n) {
    data_file f;
    std::string fresh;
    const int error = file_create_whole_begin(f, name, fresh);
    if (error != 0) return error;
    return file_create_whole_end(f, name, fresh, file_try_write(f, data, n));
}

int file_link_new(const char* from, const char* to) {
    if (backend_file_link(from, to) == 0) return 0;
    if (errno == EEXIST) return io_file_exists;
    if (errno != EPERM && errno != EOPNOTSUPP) return write_error(errno);
    if (backend_file_rename_new(from, to) == 0) return 0;  // a file system without hard links (FAT)
    return errno == EEXIST ? io_file_exists : write_error(errno);
}

bool file_same(const char* a, const char* b) {
    struct stat sa {}, sb {};
    return backend_path_lstat(a, sa) == 0 && backend_path_lstat(b, sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

unsigned file_link_count(const char* name) {
    struct stat st {};
    return backend_path_lstat(name, st) == 0 ? static_cast<unsigned>(st.st_nlink) : 0;
}

int directory_create_own(const std::string& dir, const std::string& name, std::string& made) {
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    const std::string stem = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + name + "-" + host + "-" +
                             std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = stem + random_letters(8);
        if (backend_directory_create(made.c_str(), 0700) == 0) return 0;
        if (errno != EEXIST) return open_error(errno, made.c_str());
    }
    return io_file_exists;
}

bool left_by_gone_process(const std::string& entry, const std::string& name) {
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    const std::string prefix = name + "-" + host + "-";
    if (entry.rfind(prefix, 0) != 0) return false;
    char* end = nullptr;
    const long pid = std::strtol(entry.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || (*end != '\0' && *end != '-') || pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int directory_remove(const char* name) { return backend_directory_remove(name) == 0 ? 0 : write_error(errno); }

int file_flush_directory(const char* name) {
    std::string target;
    if (const int error = followed(name, target)) return error;
    return flush_directory(directory_of(target));
}

int file_remove(const char* name) { return backend_file_remove(name) == 0 ? 0 : write_error(errno); }

namespace {

// NAME.lock beside the file that `name` is once its symlinks are followed.
int lock_name_of(const char* name, std::string& lock_name) {
    const int error = followed(name, lock_name);
    lock_name += ".lock";
    return error;
}

// A lock file's permission bits: read and write only where the file it
// guards may be written, so nobody who may only read that file can open
// the lock file, nor hold a lock on it.
unsigned lock_file_mode(unsigned guarded_mode) {
    const unsigned write_bits = guarded_mode & 0222;
    return write_bits | (write_bits << 1);
}

// Opens the lock file of `f` (open for writing) for reading and writing,
// making it when it is missing: never through a symlink, a regular file
// only. A new one gets f's group and lock_file_mode; one of this user's
// that others may read more than write gets its read bits cut to its write
// bits. 0 or the error number; `fd` is the open lock file.
int open_lock_file(const data_file& f, int& fd) {
    fd = -1;
    struct stat guarded {};
    if (backend_file_stat(f.fd, guarded) != 0) return io_disk_read_error;
    std::string name;
    if (const int error = lock_name_of(f.name, name)) return error;
    bool made = false;
    for (int attempt = 0; attempt < 3; ++attempt) {  // another station may make it meanwhile
        fd = backend_file_open(name.c_str(), O_RDWR | O_NOFOLLOW | open_flags, 0);
        if (fd >= 0 || errno != ENOENT) break;
        fd = backend_file_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | open_flags, 0600);
        made = fd >= 0;
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
        if (errno != ELOOP) return open_error(errno, name.c_str());
        refusal = name.substr(name.find_last_of('/') + 1) + " is a symlink; the stations' lock is never taken through one";
        return io_access_denied;
    }
    struct stat st {};
    int error = backend_file_stat(fd, st) != 0 ? io_disk_read_error : S_ISREG(st.st_mode) ? 0 : io_access_denied;
    if (error == 0 && backend_file_set_blocking(fd) != 0) error = io_disk_read_error;
    if (error == 0 && made) {
        (void)backend_file_chown(fd, static_cast<unsigned>(-1), guarded.st_gid);  // as far as this user may
        if (backend_file_chmod(fd, lock_file_mode(guarded.st_mode)) != 0) error = write_error(errno);
    } else if (error == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0666) != lock_file_mode(st.st_mode)) {
        (void)backend_file_chmod(fd, lock_file_mode(st.st_mode));  // still a lock when this fails
    }
    if (error != 0) {
        backend_file_close(fd);
        fd = -1;
        if (made) backend_file_remove(name.c_str());
    }
    return error;
}

}  // namespace

std::string file_lock_name(const char* name) {
    std::string lock_name;
    (void)lock_name_of(name, lock_name);
    return lock_name;
}

int file_lock(data_file& f, unsigned wait_ms) {
    if (f.lock_fd < 0) {
        if (const int error = open_lock_file(f, f.lock_fd)) return error;
    }
    return backend_file_lock(f.lock_fd, F_WRLCK, wait_ms) == 0 ? 0 : io_access_denied;
}

bool file_locked_elsewhere(data_file& f) {
    bool held = false;
    if (f.lock_fd >= 0) return backend_file_lock_held(f.lock_fd, held) == 0 && held;
    // Only looked at: closing it would let go of a lock of this process's
    // on it, and this process holds none while it reads.
    std::string name;
    if (lock_name_of(f.name, name) != 0) return false;
    const int fd = backend_file_open(name.c_str(), O_RDONLY | O_NOFOLLOW | open_flags, 0);
    if (fd < 0) return errno == EACCES;  // missing: nobody has written it yet
    const bool looked = backend_file_lock_held(fd, held) == 0;
    backend_file_close(fd);
    return looked && held;
}

int file_try_size(data_file& f, long& size) {
    struct stat st;
    if (backend_file_stat(f.fd, st) != 0) return io_disk_read_error;
    size = static_cast<long>(st.st_size);
    return 0;
}

int file_try_seek(data_file& f, long offset) {
    if (offset < 0 || backend_file_seek(f.fd, offset, SEEK_SET) < 0) return io_disk_read_error;
    return 0;
}

int file_try_position(data_file& f, long& position) {
    position = backend_file_seek(f.fd, 0, SEEK_CUR);
    return position < 0 ? io_disk_read_error : 0;
}

int file_try_read(data_file& f, void* data, size_t n, size_t& done) {
    auto* p = static_cast<char*>(data);
    done = 0;
    while (done < n) {
        const long r = backend_file_read(f.fd, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return io_disk_read_error;
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return 0;
}

int file_try_write(data_file& f, const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const long written = backend_file_write(f.fd, p, n);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? write_error(errno) : io_disk_write_error;
        p += written;
        n -= static_cast<size_t>(written);
    }
    return 0;
}

int file_try_truncate(data_file& f, long length) {
    return backend_file_truncate(f.fd, length) == 0 ? 0 : write_error(errno);
}

int file_try_flush(data_file& f) { return sync_error(f.fd); }

int file_try_close(data_file& f) {
    const int fd = f.fd;
    f.fd = -1;
    if (f.lock_fd >= 0) {  // lets go of the lock once the file is closed
        const int lock_fd = f.lock_fd;
        f.lock_fd = -1;
        const int result = fd < 0 || backend_file_close(fd) == 0 || errno == EINTR ? 0 : write_error(errno);
        const int lock_result = backend_file_close(lock_fd) == 0 || errno == EINTR ? 0 : write_error(errno);
        return result != 0 ? result : lock_result;
    }
    if (fd < 0 || backend_file_close(fd) == 0 || errno == EINTR) return 0;
    return write_error(errno);
}

bool file_read_whole(const std::string& path, size_t max_bytes, std::string& text) {
    data_file f;
    if (file_open_existing(f, path.c_str(), 1, file_access::read_only) != 0) return false;
    long size = 0;
    size_t done = 0;
    bool ok = file_try_size(f, size) == 0 && static_cast<unsigned long>(size) <= max_bytes;
    if (ok) {
        text.assign(max_bytes + 1, '\0');
        ok = file_try_read(f, text.data(), text.size(), done) == 0 && done <= max_bytes;
        text.resize(done);
    }
    file_try_close(f);
    return ok;
}
