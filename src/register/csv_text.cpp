/*
 * Turns cells into CSV lines whose text a spreadsheet should not take for formulas: such cells
 * first get a leading apostrophe, then quoting where needed. After parsing, csv_cell_unprotect
 * takes one apostrophe off.
 */
#include "register/csv_text.h"

namespace {

// An optional sign, digits, and an optional decimal point with digits.
bool plain_number(std::string_view text) {
    // Reads text[0], so the text must not be empty; protected_cell returns earlier for that.
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    return digits > 0 && i == text.size();
}

bool protected_cell(std::string_view text) {
    if (text.empty()) return false;
    switch (text[0]) {
    // A cell's own apostrophe gets a second one, so unprotecting restores it exactly.
    case '\'': return true;
    // -12.5 stays bare, while -1+2 is protected.
    case '=': case '+': case '-': case '@': case '\t': case '\r': return !plain_number(text);
    default: return false;
    }
}

}  // namespace

std::string csv_cell(std::string_view text) {
    std::string cell = protected_cell(text) ? "'" : "";
    cell += text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csv_row(const std::vector<std::string>& cells) {
    std::string row;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) row += ',';
        row += csv_cell(cells[i]);
    }
    return row + "\r\n";
}

void csv_cell_unprotect(std::string& cell) {
    if (!cell.empty() && cell[0] == '\'') cell.erase(0, 1);
}
