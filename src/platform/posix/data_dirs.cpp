// The installed data of the program: share/pptb beside the bin directory
// that holds the running program, so that a copy unpacked anywhere (dpkg -x
// into a scratch root, an install under another prefix) finds its own
// files; then the data directory of the configured install prefix.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/backend.h"
#include "pptb_install_dirs.h"

std::vector<std::string> backend_data_dirs() {
    std::vector<std::string> dirs;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && program.is_absolute()) dirs.push_back((program.parent_path().parent_path() / "share" / "pptb").string());
    const std::string configured = PPTB_DATA_DIR;
    if (dirs.empty() || dirs.front() != configured) dirs.push_back(configured);
    return dirs;
}
