#include "console.h"

#include "backend.h"
#include "cp437.h"

void console_write_line(const std::string& cp437) { backend_console_write(cp437_to_utf8(cp437)); }

bool console_read_line(std::string& cp437) {
    std::string utf8;
    if (!backend_console_read(utf8)) return false;
    if (!utf8.empty() && utf8.back() == '\r') utf8.pop_back();
    cp437 = utf8_to_cp437(utf8);
    if (cp437.size() > 255) cp437.resize(255);
    return true;
}
