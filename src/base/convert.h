// The platform's conversions between numbers and text: integers and reals
// to decimal text in a field width, and text to an integer.
#pragma once

#include <cstdint>
#include <string>

// The number right-aligned in `width` characters; wider numbers take the
// room they need.
std::string int_to_text(int64_t value, int width = 0);
// The number with `decimals` digits after the point, rounded to nearest,
// right-aligned in `width` characters; a negative number keeps its minus
// sign also where it rounds to zero.
std::string real_to_text(double value, int width, int decimals);
// Leading blanks, an optional sign, then decimal digits or '$' and hex
// digits, and nothing after them (a trailing blank fails). False when the
// text is not such a number or it does not fit 32 bits.
bool text_to_integer(const std::string& text, int32_t& value);
