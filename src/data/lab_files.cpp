#include "data/lab_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool is_unsaved_visit_file(const std::string& name) {
    // people-unsaved-YYYYMMDD-HHMMSS.dat, or -2.dat, -3.dat, ... when the
    // name of that second was taken.
    const std::string prefix = "people-unsaved-";
    const std::string suffix = ".dat";
    const size_t stamp = 15;  // YYYYMMDD-HHMMSS
    if (name.size() < prefix.size() + stamp + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    for (size_t i = 0; i < stamp; ++i) {
        const char c = name[prefix.size() + i];
        if (i == 8 ? c != '-' : (c < '0' || c > '9')) return false;
    }
    const std::string rest = name.substr(prefix.size() + stamp, name.size() - prefix.size() - stamp - suffix.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest[0] != '-') return false;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < '0' || rest[i] > '9') return false;
    }
    return true;
}
