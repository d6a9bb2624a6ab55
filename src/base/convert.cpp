/*
 * Formats numbers with snprintf into fixed stack buffers and parses integers by hand in one pass:
 * blanks, sign, base, digits. A failed parse leaves the caller's value untouched.
 */
#include "base/convert.h"

#include <cstdio>

std::string int_to_text(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(value));
    return buf;
}

std::string real_to_text(double value, int width, int decimals) {
    char buf[64];
    if (decimals < 0) decimals = 0;
    if (decimals > 20) decimals = 20;
    // A negative value keeps its sign even where it rounds to zero
    // ("-0.000"); only a zero itself, of either sign, is written unsigned.
    if (value == 0) value = 0;
    int n = std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
    // Text of 64 characters or more leaves no room for the terminator: a width of 64 or the value
    // 1e70 gives "?", not a cut number.
    if (n < 0 || n >= int(sizeof buf)) return "?";
    return buf;
}

bool text_to_integer(const std::string& text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        // Checked at each digit, so v cannot overflow; the extra one admits 2147483648, which is
        // valid only after a minus sign.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}
