/*
 * Reads a lab's name file and reduces its text to one short printable line. The text is cleaned
 * line by line until one has something left, and that line is then cut to the byte limit. An
 * unreadable file and one with only blank lines both give an empty name.
 */
#include "lab/lab_name.h"

#include "base/files.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// `text` cut to at most `max` bytes without splitting a UTF-8 character.
std::string cut_whole(std::string text, size_t max) {
    if (text.size() <= max) return text;
    // text[end] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's first byte, which goes too.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    while (!text.empty() && is_blank(text.back())) text.pop_back();
    return text;
}

}  // namespace

std::string lab_name_from_text(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        for (char c : text.substr(start, end - start)) {
            unsigned char u = static_cast<unsigned char>(c);
            // A tab becomes a space so that the words around it stay apart. Bytes from 0x80 up are
            // kept, as they belong to UTF-8 characters.
            if (c == '\t') c = ' ';
            else if (u < 0x20 || u == 0x7F) continue;
            line += c;
        }
        size_t first = 0;
        while (first < line.size() && is_blank(line[first])) ++first;
        size_t last = line.size();
        while (last > first && is_blank(line[last - 1])) --last;
        if (last > first) return cut_whole(line.substr(first, last - first), lab_name_max_bytes);
        start = end + 1;
    }
    return {};
}

std::string lab_name(const std::string& lab_dir) {
    std::string text;
    if (!file_read_whole(lab_dir + "/" + lab_name_file, 65536, text)) return {};
    return lab_name_from_text(text);
}
