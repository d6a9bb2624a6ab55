// The counted strings of the person record: a length byte and at most 25
// characters.
#include "lab/counted_string.h"

#include <algorithm>
#include <cstring>

int counted_length(const string25& s) { return std::min<int>(s.length, person_text_max); }

std::string counted_text(const string25& s) {
    return std::string(reinterpret_cast<const char*>(s.chars), static_cast<size_t>(counted_length(s)));
}

void set_counted_text(string25& s, std::string_view text) {
    const size_t n = std::min<size_t>(text.size(), person_text_max);
    std::memset(s.chars, 0, sizeof s.chars);
    std::memcpy(s.chars, text.data(), n);
    s.length = static_cast<uint8_t>(n);
}
