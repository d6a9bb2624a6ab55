// The names and places of rescued visits.
#include "lab/unsaved_visit.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/directories.h"
#include "base/files.h"

namespace {

const std::string prefix = "people-unsaved-";
constexpr size_t stamp = 15;  // YYYYMMDD-HHMMSS
constexpr size_t random_letters = 8;

// Empty text is refused, so a name with a hyphen but nothing between it and the suffix does not
// pass.
bool all_of(const std::string& text, bool (*kind)(char)) {
    return !text.empty() && std::all_of(text.begin(), text.end(), kind);
}
bool digit(char c) { return c >= '0' && c <= '9'; }
bool letter_or_digit(char c) { return digit(c) || (c >= 'a' && c <= 'z'); }

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string unsaved_visit_stem(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                               unsigned second) {
    char text[64];
    // The zero padding keeps the stamp at 15 characters, the fixed length by which
    // is_unsaved_visit_name finds its parts. The closing hyphen is already there for the letters
    // to follow.
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u-", year, month, day, hour, minute, second);
    return prefix + text;
}

bool is_unsaved_trials_name(const std::string& name) {
    const std::string head = "trials-unsaved-", suffix = ".csv";
    // The length must be exactly 15 + 15 + 1 + 8 + 4 = 43, which also keeps every index below
    // within the name.
    if (name.size() != head.size() + stamp + 1 + random_letters + suffix.size()) return false;
    if (name.compare(0, head.size(), head) != 0 || !ends_with(name, suffix)) return false;
    for (size_t i = 0; i < stamp; ++i) {
        const char c = name[head.size() + i];
        if (i == 8 ? c != '-' : !digit(c)) return false;
    }
    return name[head.size() + stamp] == '-' &&
           all_of(name.substr(head.size() + stamp + 1, random_letters), letter_or_digit);
}

bool is_unsaved_visit_name(const std::string& name) {
    const std::string suffix = unsaved_visit_suffix;
    // At least 34 characters, so that prefix, stamp and suffix cannot overlap and the length taken
    // for `rest` below cannot wrap around.
    if (name.size() < prefix.size() + stamp + suffix.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0 || !ends_with(name, suffix)) return false;
    for (size_t i = 0; i < stamp; ++i) {
        const char c = name[prefix.size() + i];
        if (i == 8 ? c != '-' : !digit(c)) return false;
    }
    const std::string rest = name.substr(prefix.size() + stamp, name.size() - prefix.size() - stamp - suffix.size());
    if (rest.empty()) return true;
    if (rest[0] != '-') return false;
    const std::string tail = rest.substr(1);
    // A tail of digits may have any length, one with letters must have eight: "-2" and "-a1b2c3d4"
    // pass, "-a1b2c3" does not.
    return all_of(tail, digit) || (tail.size() == random_letters && all_of(tail, letter_or_digit));
}

std::string rescue_state_dir() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is ignored and the search goes on to HOME, since it would depend on the
    // directory the program was started in.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/pptb";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        // The password entry of the effective user stands in for a missing or relative HOME.
        // `home` then points into storage owned by the C library, so it is copied into a string
        // before returning.
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return "";
    return std::string(home) + "/.local/state/pptb";
}

std::vector<std::string> rescued_outside_the_lab(const std::string& lab_path) {
    std::vector<std::string> found, names;
    const std::string dir = rescue_state_dir();
    // A state directory that cannot be listed gives the same empty result as one without rescues.
    if (dir.empty() || directory_names(dir, names) != 0) return found;
    const std::string suffix = unsaved_visit_suffix;
    for (const std::string& name : names) {
        if (!is_unsaved_visit_name(name)) continue;
        const std::string dat = dir + "/" + name;
        std::string lab;
        const std::string lab_file = dat.substr(0, dat.size() - suffix.size()) + unsaved_visit_lab_suffix;
        // The .lab file must hold exactly this path and one line end, so the same lab spelled with
        // a trailing slash does not match. A rescue whose .lab file cannot be read is left out.
        if (file_read_whole(lab_file, 4096 + lab_path.size(), lab) && lab == lab_path + "\n") found.push_back(dat);
    }
    return found;
}
