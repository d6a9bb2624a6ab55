// A merge's outputs staged beside them and linked in with the register last;
// the leftovers of a killed merge found and cleaned up.
#include "data/merge_staging.h"

#include <algorithm>

#include "base/directories.h"
#include "base/files.h"
#include "data/lab_files.h"

namespace {

// A staged output's name: register-NAME for the register, log-NAME for the
// others; NAME is its name in the output directory.
constexpr const char* register_prefix = "register-";
constexpr const char* log_prefix = "log-";
// Written before a staged output is linked in, holding what it is (its
// size and a hash of its ends): on a file system without hard links the
// link is a rename and the staged name is gone after it, so this tells
// the next merge what is its own at the output's name.
constexpr const char* moved_prefix = "moved-";

std::string staged_name(const std::string& path, bool is_register) {
    return (is_register ? register_prefix : log_prefix) + path.substr(path.find_last_of('/') + 1);
}

// The output's name of a staged name; empty for anything else in it (a
// new file that a kill left half-written).
std::string output_name(const std::string& staged) {
    for (const std::string prefix : {register_prefix, log_prefix}) {
        if (staged.rfind(prefix, 0) == 0 && staged.size() > prefix.size() && staged.find(".new-") == std::string::npos) {
            return staged.substr(prefix.size());
        }
    }
    return {};
}

// The staging directory removed: the names known to be in it first (so a
// listing that fails still removes them), then whatever else a kill left
// there (a half-written new file). The staged register goes last: while it
// is there, a kill here still tells a merge that was done from one that was
// not, so the logs of a merge that was done are never taken for leftovers.
void remove_staging(const std::string& dir, const std::vector<std::string>& known) {
    std::vector<std::string> names = known, listed;
    directory_names(dir, listed);
    for (const std::string& name : listed) {
        if (name != "." && name != ".." && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    std::stable_partition(names.begin(), names.end(), [](const std::string& name) {
        return name.rfind(register_prefix, 0) != 0 && name.rfind(std::string(moved_prefix) + register_prefix, 0) != 0;
    });
    for (const std::string& name : names) file_remove(lab_path(dir, name).c_str());
    directory_remove(dir.c_str());
}

// What a file is, as a line: its size and an FNV-1a hash of its first and
// last 64 KB; empty when it cannot be read.
std::string file_mark(const std::string& path) {
    data_file f;
    if (file_open_existing(f, path.c_str(), 1, file_access::read_only) != 0) return {};
    long size = 0;
    int error = file_try_size(f, size);
    uint64_t hash = 14695981039346656037ull;
    constexpr long end_bytes = 65536;
    for (const long from : {0L, size > end_bytes ? size - end_bytes : 0L}) {
        std::string part(size_t(std::min(size, end_bytes)), '\0');
        size_t got = 0;
        if (error == 0) error = file_try_seek(f, from);
        if (error == 0) error = file_try_read(f, part.data(), part.size(), got);
        if (error == 0 && got != part.size()) error = io_disk_read_error;
        for (const char c : part) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    }
    (void)file_try_close(f);
    return error == 0 ? std::to_string(size) + " " + std::to_string(hash) + "\n" : std::string();
}

// Whether `at` is the output a moved- file in the staging directory marks.
bool marked_output(const std::string& marker, const std::string& at) {
    std::string mark;
    return file_exists(at.c_str()) && file_read_whole(marker, 256, mark) && !mark.empty() && mark == file_mark(at);
}

}  // namespace

int merge_stage_begin(merge_staging& s, const std::string& out_dir) {
    s = merge_staging{};
    std::string made;
    if (const int error = directory_create_own(out_dir, merge_staging_name, made)) return error;
    s.dir = made;
    return 0;
}

namespace {

constexpr size_t staged_chunk_bytes = 1u << 20;  // written out at a time

int write_pending(staged_output& o) {
    if (o.error == 0 && !o.pending.empty()) o.error = file_try_write(o.file, o.pending.data(), o.pending.size());
    o.pending.clear();
    return o.error;
}

}  // namespace

int merge_stage_open(merge_staging& s, const std::string& path, bool is_register, staged_output& o) {
    o = staged_output{};
    o.path = lab_path(s.dir, staged_name(path, is_register));
    const int error = file_create_whole_begin(o.file, o.path.c_str(), o.fresh);
    if (error != 0) o = staged_output{};
    return error;
}

void merge_stage_add(staged_output& o, const std::string& bytes) {
    o.pending += bytes;
    if (o.pending.size() >= staged_chunk_bytes) write_pending(o);
}

int merge_stage_close(merge_staging& s, staged_output& o) {
    const int error = file_create_whole_end(o.file, o.path.c_str(), o.fresh, write_pending(o));
    if (error == 0) s.staged.push_back(o.path.substr(o.path.find_last_of('/') + 1));
    o = staged_output{};
    return error;
}

void merge_stage_drop(staged_output& o) {
    if (o.file.fd >= 0) (void)file_create_whole_end(o.file, o.path.c_str(), o.fresh, io_disk_write_error);
    o = staged_output{};
}

int merge_stage_link(merge_staging& s, const std::string& path, bool is_register) {
    const std::string name = staged_name(path, is_register), from = lab_path(s.dir, name);
    const std::string mark = file_mark(from);
    if (mark.empty()) return io_disk_read_error;
    if (const int error = write_new_file(lab_path(s.dir, moved_prefix + name), mark)) return error;
    s.staged.push_back(moved_prefix + name);  // removed with the staging directory
    if (const int error = file_link_new(from.c_str(), path.c_str())) return error;
    s.linked.push_back(path);
    return is_register ? file_flush_directory(path.c_str()) : 0;
}

void merge_stage_abandon(merge_staging& s) {
    for (const std::string& path : s.linked) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        for (const std::string& staged : s.staged) {
            if (output_name(staged) != name) continue;
            const std::string at = lab_path(s.dir, staged);
            if (file_exists(at.c_str()) ? file_same(at.c_str(), path.c_str())
                                        : marked_output(lab_path(s.dir, moved_prefix + staged), path)) {
                file_remove(path.c_str());
            }
        }
    }
    if (!s.linked.empty()) file_flush_directory(s.linked[0].c_str());
    if (!s.dir.empty()) remove_staging(s.dir, s.staged);
    s = merge_staging{};
}

void merge_stage_end(merge_staging& s) {
    if (!s.dir.empty()) remove_staging(s.dir, s.staged);
    s = merge_staging{};
}

std::vector<merge_leftover> merge_leftovers(const std::string& dir) {
    std::vector<merge_leftover> found;
    std::vector<std::string> names;
    if (directory_names(dir, names) != 0) return found;
    for (const std::string& name : names) {
        if (!left_by_gone_process(name, merge_staging_name)) continue;
        const std::string staging = lab_path(dir, name);
        if (!directory_exists(staging.c_str())) continue;
        merge_leftover l;
        l.staging = name;
        std::vector<std::string> staged;
        directory_names(staging, staged);
        for (const std::string& s : staged) {
            // A register moved in by a rename (no hard links): the merge was done.
            const std::string moved = s.rfind(moved_prefix, 0) == 0 ? s.substr(std::string(moved_prefix).size()) : "";
            if (moved.rfind(register_prefix, 0) == 0 && !output_name(moved).empty() &&
                std::find(staged.begin(), staged.end(), moved) == staged.end()) {
                l.register_name = output_name(moved);
                l.committed = true;
                break;
            }
            if (s.rfind(register_prefix, 0) != 0 || output_name(s).empty()) continue;
            l.register_name = output_name(s);
            // Linked in (under OUT, or wherever OUT was moved since): the
            // merge was done, and its logs are the lab's now. Its names in
            // the staging directory (the new file it was made as) do not
            // count.
            const std::string staged_register = lab_path(staging, s);
            unsigned here = 0;
            for (const std::string& other : staged) {
                if (other != "." && other != ".." && file_same(lab_path(staging, other).c_str(), staged_register.c_str())) {
                    ++here;
                }
            }
            l.committed = file_link_count(staged_register.c_str()) > here ||
                          file_same(staged_register.c_str(), lab_path(dir, l.register_name).c_str());
        }
        found.push_back(l);
    }
    return found;
}

void merge_clean_leftovers(const std::string& dir) {
    for (const merge_leftover& l : merge_leftovers(dir)) {
        const std::string staging = lab_path(dir, l.staging);
        if (!l.committed) {
            std::vector<std::string> staged;
            directory_names(staging, staged);
            for (const std::string& s : staged) {
                const std::string name = output_name(s), at = lab_path(dir, name);
                if (!name.empty() && file_same(lab_path(staging, s).c_str(), at.c_str())) file_remove(at.c_str());
                // Moved in by a rename: only the file the marker says is ours.
                const std::string moved = s.rfind(moved_prefix, 0) == 0 ? s.substr(std::string(moved_prefix).size()) : "";
                const std::string moved_name = output_name(moved), moved_at = lab_path(dir, moved_name);
                if (!moved_name.empty() && std::find(staged.begin(), staged.end(), moved) == staged.end() &&
                    marked_output(lab_path(staging, s), moved_at)) {
                    file_remove(moved_at.c_str());
                }
            }
            file_flush_directory(staging.c_str());
        }
        remove_staging(staging, {});
    }
}
