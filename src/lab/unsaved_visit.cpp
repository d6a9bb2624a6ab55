// The names of rescued visits, made and recognised.
#include "lab/unsaved_visit.h"

#include <cstdio>

namespace {

const std::string prefix = "people-unsaved-";
const std::string suffix = ".dat";
constexpr size_t stamp = 15;  // YYYYMMDD-HHMMSS

}  // namespace

std::string unsaved_visit_name(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                               unsigned second, int attempt) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", year, month, day, hour, minute, second);
    std::string name = prefix + text;
    if (attempt > 1) {
        name += '-';
        name += std::to_string(attempt);
    }
    return name + suffix;
}

bool is_unsaved_visit_name(const std::string& name) {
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
