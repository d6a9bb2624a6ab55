// Code page 437, the character set of every text inside the system.
#pragma once

#include <string>

extern const char32_t cp437_unicode[256];

// -1 when the code point has no code page 437 byte.
int unicode_to_cp437(char32_t code_point);
std::string cp437_to_utf8(const std::string& cp437);
// Characters without a code page 437 byte are dropped.
std::string utf8_to_cp437(const std::string& utf8);
