// real6: the 6-byte real number of the stored time values.
//
//   byte 0          exponent e, biased by 129; e = 0 is the value 0
//   bytes 1..4, and bits 0..6 of byte 5
//                   the 39-bit fraction f, least significant byte first
//   bit 7 of byte 5 the sign (1 = negative)
//   value = (-1)^sign * (1 + f / 2^39) * 2^(e - 129)
//
// 1.0 is 81 00 00 00 00 00, -1.0 is 81 00 00 00 00 80, 10.0 is
// 84 00 00 00 00 20. Arithmetic is done in double; values become real6
// where they are stored.
#pragma once

#include <cstdint>

struct real6 {
    uint8_t bytes[6];
};
static_assert(sizeof(real6) == 6 && alignof(real6) == 1);

// Rounds to the nearest real6 (ties to even). Magnitudes that round below
// 2^-128, and NaN, become 0 (six zero bytes); magnitudes of 2^127 and more,
// infinities included, become the largest real6 of the same sign.
real6 to_real6(double value);
// Exact: every real6 is a double.
double from_real6(const real6& value);
