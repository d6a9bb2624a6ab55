// Record and byte files on POSIX descriptors, with the I/O error numbers of
// the run-time error report.
#include "files.h"

#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend.h"
#include "halt.h"

// A missing file in a missing directory is "path not found".
static bool parent_exists(const char* name) {
    std::string path(name);
    size_t slash = path.find_last_of('/');
    // A bare name lies in the current directory, which is taken to exist.
    if (slash == std::string::npos) return true;
    struct stat st;
    // For "/data" the slash is at 0 and the part before it is empty, so the root is asked instead;
    // "a/b/c" asks for "a/b".
    return ::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes errno as a value, since the stat in parent_exists may overwrite it.
static int open_error(int e, const char* name) {
    switch (e) {
    case ENOENT: return parent_exists(name) ? io_file_not_found : io_path_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return io_path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return io_access_denied;
    default: return io_access_denied;
    }
}

// Leaves f as it was unless the whole opening succeeds.
int file_open_existing(data_file& f, const char* name, unsigned record_size, file_access access) {
    int flags = (access == file_access::read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    int fd = ::open(name, flags);
    if (fd < 0) return open_error(errno, name);
    struct stat st;
    // A directory can be opened for reading, so the type is checked too, on the descriptor and not
    // the name: the answer is about the very file that was opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return io_access_denied;
    }
    f.fd = fd;
    // Size 0 counts as a byte file, with records of 1 byte.
    f.record_size = record_size == 0 ? 1 : record_size;
    // Only the pointer is kept, so the name must outlive its use through f.
    f.name = name;
    return 0;
}

void file_rewrite(data_file& f, const char* name, unsigned record_size, const char* place) {
    int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) runtime_error_report(open_error(errno, name), place);
    f.fd = fd;
    f.record_size = record_size == 0 ? 1 : record_size;
    f.name = name;
}

bool file_exists(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

long file_size_bytes(data_file& f, const char* place) {
    struct stat st;
    if (::fstat(f.fd, &st) != 0) runtime_error_report(io_disk_read_error, place);
    return static_cast<long>(st.st_size);
}

long file_position_bytes(data_file& f, const char* place) {
    off_t p = ::lseek(f.fd, 0, SEEK_CUR);
    if (p < 0) runtime_error_report(io_disk_read_error, place);
    return static_cast<long>(p);
}

bool file_at_end(data_file& f, const char* place) {
    // A position beyond the end, which a seek allows, counts as the end too.
    return file_position_bytes(f, place) >= file_size_bytes(f, place);
}

void file_seek_bytes(data_file& f, long offset, const char* place) {
    if (offset < 0 || ::lseek(f.fd, offset, SEEK_SET) < 0) runtime_error_report(io_disk_read_error, place);
}

size_t file_read_bytes(data_file& f, void* data, size_t n, const char* place) {
    auto* p = static_cast<char*>(data);
    size_t done = 0;
    // One read may give fewer bytes than asked, so it goes on until n are there or the file ends;
    // a result below n therefore means the end was reached.
    while (done < n) {
        ssize_t r = ::read(f.fd, p + done, n - done);
        // A signal came before any byte was read; the same read is tried again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) runtime_error_report(io_disk_read_error, place);
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

void file_read_record(data_file& f, void* record, const char* place) {
    // With records of 128 bytes and 100 left in the file, the read returns 100 and the report
    // follows.
    if (file_read_bytes(f, record, f.record_size, place) != f.record_size) {
        runtime_error_report(io_disk_read_error, place);
    }
}

bool file_try_write(data_file& f, const void* data, size_t n, int& error) {
    return backend_file_write(f.fd, data, n, error);
}

void file_write_bytes(data_file& f, const void* data, size_t n, const char* place) {
    int error = 0;
    if (!file_try_write(f, data, n, error)) runtime_error_report(error, place);
}

// The file position stays where it was; after a cut below it, a caller seeks before writing, or
// the gap is filled with zeros.
void file_truncate_bytes(data_file& f, long length, const char* place) {
    if (::ftruncate(f.fd, length) != 0) runtime_error_report(io_disk_write_error, place);
}

void file_flush(data_file& f, const char* place) {
    // EINVAL and EROFS come from files that cannot be synced, and are no failed write.
    if (::fsync(f.fd) != 0 && errno != EINVAL && errno != EROFS) {
        runtime_error_report(io_disk_write_error, place);
    }
}

void file_close(data_file& f, const char* place) {
    int fd = f.fd;
    // Cleared before the close, so a second file_close does nothing. An interrupted close is not
    // repeated: Linux has already released the number, which another open may have taken.
    f.fd = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) runtime_error_report(io_disk_write_error, place);
}
