/*
 * Builds rows by appending cells to one string, deciding for each cell separately whether it needs
 * quotes and whether it needs a leading '.
 */
#include "lab/csv_text.h"

namespace {

// An optional sign, digits, and an optional decimal point with digits.
bool plain_number(std::string_view text) {
    // Reads text[0] unchecked, so the text must not be empty; protected_cell returns early for an
    // empty one.
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // At least one digit and nothing left over: -3.5 and +7 pass, while - alone and -3+2 fail.
    return digits > 0 && i == text.size();
}

bool protected_cell(std::string_view text) {
    if (text.empty()) return false;
    switch (text[0]) {
    case '\'': return true;
    case '=': case '+': case '-': case '@': case '\t': case '\r': return !plain_number(text);
    default: return false;
    }
}

}  // namespace

void append_csv_cell(std::string& out, std::string_view text) {
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quote) out += '"';
    // The ' goes inside the quotes, so that it is part of the cell's text once a reader has
    // removed them: =A1,B is written as "'=A1,B".
    if (protected_cell(text)) out += '\'';
    if (!quote) {
        out += text;
        return;
    }
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string csv_cell(std::string_view text) {
    std::string cell;
    append_csv_cell(cell, text);
    return cell;
}

std::string csv_row(const std::vector<std::string>& cells) {
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) row += ',';
        append_csv_cell(row, cells[i]);
    }
    return row + "\r\n";
}
