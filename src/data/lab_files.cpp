#include "data/lab_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "register/rescued_visits.h"

read_outcome read_lab_file(const std::string& path, std::string& bytes, std::string& problem) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return read_outcome::missing;
        problem = std::strerror(errno);
        return read_outcome::unreadable;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "not a regular file";
        return read_outcome::unreadable;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            return read_outcome::unreadable;
        }
        if (r == 0) break;
        bytes.append(buffer, static_cast<size_t>(r));
    }
    ::close(fd);
    return read_outcome::read;
}

bool read_input(const std::string& path, std::string& bytes, std::ostream& err) {
    std::string problem;
    switch (read_lab_file(path, bytes, problem)) {
    case read_outcome::read: return true;
    case read_outcome::missing: err << "pptb-data: " << path << ": no such file\n"; return false;
    case read_outcome::unreadable:
        err << "pptb-data: " << path << ": cannot be read: " << problem << "\n";
        return false;
    }
    return false;
}

std::vector<person_record> register_records(const std::string& bytes, size_t& left_over) {
    const size_t whole = bytes.size() / sizeof(person_record);
    left_over = bytes.size() % sizeof(person_record);
    std::vector<person_record> records(whole);
    if (whole > 0) std::memcpy(records.data(), bytes.data(), whole * sizeof(person_record));
    return records;
}

bool write_new_file(const std::string& path, const std::string& bytes, std::string& problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            problem = w < 0 ? std::strerror(errno) : "nothing could be written";
            ok = false;
        } else {
            done += static_cast<size_t>(w);
        }
    }
    if (ok && ::fsync(fd) != 0 && errno != EINVAL) {
        problem = std::strerror(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        problem = std::strerror(errno);
        ok = false;
    }
    // The new name, too, to the disk: its directory flushed.
    if (ok) {
        const size_t slash = path.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d < 0 || (::fsync(d) != 0 && errno != EINVAL)) {
            problem = std::strerror(errno);
            ok = false;
        }
        if (d >= 0) ::close(d);
    }
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::string lab_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool directory_names(const std::string& dir, std::vector<std::string>& names, std::string& problem) {
    names.clear();
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        problem = std::strerror(errno);
        return false;
    }
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return true;
}

bool is_unsaved_visit_file(const std::string& name) { return is_unsaved_visit_name(name); }
