// Code page 437, the character set of every text inside the system.
#pragma once

#include <string>

extern const char32_t cp437_unicode[256];

// -1 when the code point has no code page 437 byte.
int unicode_to_cp437(char32_t code_point);
// The code point's byte, or for a letter that code page 437 lacks the byte
// of its nearest letter (õ -> ô, š -> s, ł -> l); -1 for anything else.
int nearest_cp437(char32_t code_point);
// Appends the UTF-8 bytes of a code point below U+10000.
void append_utf8(std::string& out, char32_t c);
std::string cp437_to_utf8(const std::string& cp437);
// Each character as nearest_cp437 gives it; characters without any byte
// (symbols such as €, other scripts) are left out, and so is every byte
// that is not part of a well-formed UTF-8 sequence (overlong forms,
// surrogates, stray or missing continuation bytes), the whole sequence at
// once.
std::string utf8_to_cp437(const std::string& utf8);
