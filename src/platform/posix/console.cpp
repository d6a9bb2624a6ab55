// The text console of the real machine: the terminal's standard output and
// input, in UTF-8.
#include "platform/backend.h"

#include <cstdio>
#include <iostream>

void backend_console_write(const std::string& utf8_line) {
    std::fwrite(utf8_line.data(), 1, utf8_line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool backend_console_read(std::string& utf8_line) {
    std::fflush(stdout);
    if (!std::getline(std::cin, utf8_line)) return false;
    if (!utf8_line.empty() && utf8_line.back() == '\r') utf8_line.pop_back();
    return true;
}
