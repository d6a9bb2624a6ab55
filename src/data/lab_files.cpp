/*
 * Puts the file layer's error numbers into outcomes and words, so that a file that is absent can
 * be told from one that failed. read_input builds on read_lab_file and prints the message itself,
 * while write_new_file hands back the raw number for new_file_error_text to word. The path helpers
 * work on the text alone, except same_path, which asks the file system.
 */
#include "data/lab_files.h"

#include <filesystem>

#include "base/directories.h"
#include "base/files.h"

std::string io_error_text(int error) {
    switch (error) {
    case io_file_not_found: return "no such file";
    case io_path_not_found: return "no such directory";
    case io_access_denied: return "access denied, or not a regular file";
    case io_file_exists: return "it exists already";
    case io_disk_read_error: return "read error";
    case io_disk_write_error: return "write error (is the disk full?)";
    default: return "I/O error " + std::to_string(error);
    }
}

read_outcome read_lab_file(const std::string& path, std::string& bytes, std::string& problem) {
    bytes.clear();
    data_file f;
    const int error = file_open_existing(f, path.c_str(), 1, file_access::read_only);
    // `problem` stays untouched for a missing file; read_input words that case itself.
    if (error == io_file_not_found || error == io_path_not_found) return read_outcome::missing;
    if (error != 0) {
        problem = io_error_text(error);
        return read_outcome::unreadable;
    }
    char buffer[65536];
    int read_error = 0;
    // `got` starts at 1 only to enter the loop; a successful read of 0 bytes is the end. With full
    // reads, 150000 bytes come as 65536, 65536, 18928, then 0.
    for (size_t got = 1; read_error == 0 && got > 0;) {
        read_error = file_try_read(f, buffer, sizeof buffer, got);
        if (read_error == 0) bytes.append(buffer, got);
    }
    file_try_close(f);  // only read: nothing to lose when this fails
    if (read_error != 0) {
        // Drops what came before the error, so half a file is never handed back.
        bytes.clear();
        problem = io_error_text(read_error);
        return read_outcome::unreadable;
    }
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

int write_new_file(const std::string& path, const std::string& bytes) {
    return file_create_whole(path.c_str(), bytes.data(), bytes.size());
}

std::string new_file_error_text(int error) {
    const char* refused = error == io_access_denied ? file_refusal() : nullptr;
    return refused ? io_error_text(error) + " (" + refused + ")" : io_error_text(error);
}

std::string lab_path(const std::string& dir, const std::string& name) {
    // Without this an empty directory would give "/name", a file in the root.
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool lab_names(const std::string& dir, std::vector<std::string>& names, std::string& problem) {
    const int error = directory_names(dir, names);
    if (error != 0) problem = io_error_text(error);
    return error == 0;
}

std::string directory_of(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

std::string same_path(const std::string& path) {
    std::error_code ec;
    // The part of the path that exists is resolved through its links, so a file not made yet still
    // gets a name. On an error the path stays as written.
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}
