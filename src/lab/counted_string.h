// The counted strings of the person record (name and group): a length byte,
// then the characters in code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int person_text_max = 25;  // characters of a name or a group

// A counted string of at most 25 code page 437 characters. The bytes behind
// `length` are not significant. A stored record may hold any length byte, so
// read it through counted_length or counted_text, never `length` directly.
struct __attribute__((packed)) string25 {
    uint8_t length;
    uint8_t chars[person_text_max];
};
static_assert(sizeof(string25) == 26);

// The length, at most 25 whatever the length byte says.
int counted_length(const string25& s);
// The characters, at most 25.
std::string counted_text(const string25& s);
// Stores the first 25 characters of `text`; the unused bytes become 0.
void set_counted_text(string25& s, std::string_view text);
