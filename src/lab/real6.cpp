// Conversions between double and the 6-byte real.
#include "lab/real6.h"

#include <cmath>

namespace {
constexpr int exponent_bias = 129;
constexpr int fraction_bits = 39;
constexpr uint64_t fraction_one = uint64_t{1} << fraction_bits;  // the implicit leading 1
}  // namespace

real6 to_real6(double value) {
    real6 r{};
    if (std::isnan(value) || value == 0.0) return r;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    int e = 256;  // infinity: beyond every exponent
    uint64_t f = 0;
    if (!std::isinf(magnitude)) {
        int x = 0;
        const double m = std::frexp(magnitude, &x);  // magnitude = m * 2^x, 0.5 <= m < 1
        e = x - 1 + exponent_bias;                   // magnitude = (2m) * 2^(x - 1)
        // 2m - 1 and its scaling are exact in double; only the rounding loses.
        f = static_cast<uint64_t>(std::nearbyint((2.0 * m - 1.0) * static_cast<double>(fraction_one)));
        if (f == fraction_one) {  // rounded up to the next power of two
            f = 0;
            ++e;
        }
    }
    if (e <= 0) return r;  // below the smallest real6, 2^-128
    if (e > 255) {         // 2^127 and more
        e = 255;
        f = fraction_one - 1;
    }
    r.bytes[0] = static_cast<uint8_t>(e);
    for (int i = 0; i < 4; ++i) r.bytes[1 + i] = static_cast<uint8_t>(f >> (8 * i));
    r.bytes[5] = static_cast<uint8_t>(((f >> 32) & 0x7f) | (negative ? 0x80 : 0));
    return r;
}

double from_real6(const real6& value) {
    const uint8_t* b = value.bytes;
    if (b[0] == 0) return 0.0;
    uint64_t f = uint64_t{b[5] & 0x7fu} << 32;
    for (int i = 0; i < 4; ++i) f |= uint64_t{b[1 + i]} << (8 * i);
    const double magnitude = std::ldexp(static_cast<double>(fraction_one | f), b[0] - exponent_bias - fraction_bits);
    return (b[5] & 0x80) ? -magnitude : magnitude;
}
