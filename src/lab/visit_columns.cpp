/*
 * Writes and checks visit ids, and accepts headers and rows of the visit list that have fewer
 * columns than today's.
 */
#include "lab/visit_columns.h"

std::string visit_id_text(const uint8_t (&bytes)[visit_id_bytes]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : bytes) {
        // High half first: the byte 0x3f becomes "3" and then "f".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool is_visit_id(std::string_view text) {
    if (text.size() != 2 * visit_id_bytes) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool is_visit_header(const std::vector<std::string>& cells) {
    if (cells.size() < size_t(visit_column_count_first) || cells.size() > size_t(visit_column_count)) return false;
    for (size_t i = 0; i < cells.size(); ++i) {
        // Only the cells present are compared, so a shorter header passes when its names match the
        // first ones in order.
        if (cells[i] != visit_columns[i]) return false;
    }
    return true;
}

bool widen_visit_row(std::vector<std::string>& cells) {
    if (cells.size() < size_t(visit_column_count_first) || cells.size() > size_t(visit_column_count)) return false;
    // Missing cells are added at the end as empty strings; a row of full width stays unchanged.
    cells.resize(visit_column_count);
    return true;
}
