// pptb --new-lab DIR: the example settings of docs/lab.md written into a lab
// directory (made with its missing parents), byte for byte as the settings editors write them (elements 1 to
// 3 of each table), without replacing any file that is there.
#include "shell/new_lab.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/directories.h"
#include "lab/lab_name.h"
#include "platform/platform.h"
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"

namespace {

const char* io_error_text(int error) {
    switch (error) {
    case io_file_not_found: return "file not found";
    case io_path_not_found: return "path not found";
    case io_access_denied: return "access denied";
    case io_file_exists: return "the name is taken";
    case io_disk_write_error: return "disk write error (is the disk full?)";
    default: return "I/O error";
    }
}

void say_failure(const std::string& what, int error) {
    std::fprintf(stderr, "pptb: %s: %s\n", what.c_str(), io_error_text(error));
}

// One directory of the lab's path: made when missing, taken when it is a
// directory.
bool make_directory(const std::string& dir) {
    const int error = directory_create(dir.c_str());
    if (error == 0) {
        std::printf("made the directory %s\n", dir.c_str());
        return true;
    }
    if (error == io_file_exists && directory_exists(dir.c_str())) return true;
    say_failure("cannot make the lab directory " + dir, error == io_file_exists ? io_access_denied : error);
    if (error == io_file_exists) std::fprintf(stderr, "pptb: %s is there and is not a directory\n", dir.c_str());
    return false;
}

// The lab directory with every missing parent, outermost first (as mkdir -p
// makes them); a parent made stays when a later one fails.
bool make_lab_directory(const std::string& dir) {
    for (size_t i = 1; i < dir.size(); ++i) {
        if (dir[i] == '/' && dir[i - 1] != '/' && !make_directory(dir.substr(0, i))) return false;
    }
    return dir.back() == '/' || make_directory(dir);
}

// Creates `path` with its n bytes, flushed to the disk with the directory
// entry. Anything of that name (a file, a directory, a link, even one that
// points nowhere) is left as it is: io_file_exists. Any other failure
// removes what was written. 0 or the I/O error number.
int write_new_file(const std::string& path, const void* data, size_t n) {
    data_file f;
    int error = file_create_new(f, path.c_str(), 1);
    if (error != 0) return error;  // a file made before its check failed is gone again
    if ((error = file_try_write(f, data, n)) != 0 || (error = file_try_flush(f)) != 0) {
        file_try_close(f);
        file_remove(path.c_str());
        return error;
    }
    if ((error = file_try_close(f)) != 0) {
        file_remove(path.c_str());
        return error;
    }
    return file_flush_directory(path.c_str());
}

// One settings file: written when missing, kept when it is a file.
bool write_lab_file(const std::string& dir, int i) {
    const settings_file_layout& f = settings_file_layouts[i];
    const std::string path = dir + (dir.back() == '/' ? "" : "/") + f.name;
    const auto* elements = static_cast<const uint8_t*>(settings_file_table(i));
    const int error = write_new_file(path, elements + f.record_size, settings_count * f.record_size);
    if (error == 0) {
        std::printf("wrote %s\n", path.c_str());
        return true;
    }
    if (error == io_file_exists && file_exists(path.c_str())) {
        std::printf("kept %s (it is there already)\n", path.c_str());
        return true;
    }
    if (error == io_file_exists) {
        std::fprintf(stderr, "pptb: %s is there and is not a file: left as it is\n", path.c_str());
    } else {
        say_failure("cannot write " + path, error);
    }
    return false;
}

// lab-name.txt with the directory's name, which the lab may edit: the
// name on pptb-data's pages (lab/lab_name.h). Kept when it is there.
bool write_name_file(const std::string& dir) {
    std::string name = dir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == ".." || name == "/") name = "pptb lab";
    name += "\n";
    const std::string path = dir + (dir.back() == '/' ? "" : "/") + lab_name_file;
    const int error = write_new_file(path, name.data(), name.size());
    if (error == 0) {
        std::printf("wrote %s: the lab's name on its report pages; edit it to name the lab\n", path.c_str());
        return true;
    }
    if (error == io_file_exists && file_exists(path.c_str())) return true;
    say_failure("cannot write " + path, error);
    return false;
}

}  // namespace

int new_lab(const std::string& dir) {
    if (dir.empty()) {
        std::fprintf(stderr, "pptb: --new-lab needs the name of a directory\n");
        return 2;
    }
    if (!make_lab_directory(dir)) return 1;
    example_settings();
    bool complete = true;
    for (int i = 0; i < settings_file_count; ++i) complete = write_lab_file(dir, i) && complete;
    complete = write_name_file(dir) && complete;
    if (!complete) return 1;
    std::printf("The lab is ready: start pptb in %s for a visit.\n", dir.c_str());
    return 0;
}
