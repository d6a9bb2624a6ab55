// PNG pictures for the tests (what a browser's screenshot is), read by the
// sim's reader as 3 bytes a pixel, to compare pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/sim.h"

struct rgb_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
};

inline bool read_png(const std::string& bytes, rgb_picture& out) {
    std::vector<uint32_t> pixels;
    if (!sim_decode_png(bytes, out.width, out.height, pixels)) return false;
    out.rgb.clear();
    out.rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) out.rgb.insert(out.rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    return true;
}
