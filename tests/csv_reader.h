// A small RFC 4180 reader of the tests' own, to read back what the program
// and pptb-data write, independently of their code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

using csv = std::vector<std::vector<std::string>>;

// The rows of `text`; every row must end with CR LF. A cell may be quoted;
// "" inside quotes is one quote. Returns false on anything else.
inline bool test_read_csv(const std::string& text, std::vector<std::vector<std::string>>& rows) {
    rows.clear();
    std::vector<std::string> row;
    std::string cell;
    size_t i = 0;
    while (i < text.size()) {
        cell.clear();
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '"') cell += text[i++];
        }
        row.push_back(cell);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (text.compare(i, 2, "\r\n") != 0) return false;
        i += 2;
        rows.push_back(row);
        row.clear();
    }
    return row.empty();
}

// The rows of `text`, which must be RFC 4180 text (a test failure if not).
inline csv read_back(const std::string& text) {
    csv rows;
    EXPECT_TRUE(test_read_csv(text, rows)) << "not RFC 4180 text";
    return rows;
}
