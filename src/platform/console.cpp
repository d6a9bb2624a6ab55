/*
 * Passes lines between the program and the text console, converting outgoing code page 437 text to
 * UTF-8 and leaving path lines as bytes.
 */
#include "platform/console.h"

#include "platform/backend.h"
#include "base/cp437.h"

namespace {
constexpr size_t max_typed_bytes = 4095;  // the longest path Linux takes
}  // namespace

void console_write_line(const std::string& cp437) { backend_console_write(cp437_to_utf8(cp437)); }

void console_write_bytes_line(const std::string& utf8) { backend_console_write(utf8); }

bool console_read_bytes_line(std::string& typed) {
    if (!backend_console_read(typed)) return false;
    // Goes before the cut, so a final carriage return takes no room from the path.
    if (!typed.empty() && typed.back() == '\r') typed.pop_back();
    if (typed.size() > max_typed_bytes) typed.resize(max_typed_bytes);
    return true;
}
