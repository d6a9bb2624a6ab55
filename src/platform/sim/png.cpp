// PNG screenshots of the simulated screen: 8-bit RGB, compressed with zlib.
#include <cstdio>
#include <vector>

#include <zlib.h>

#include "platform/display.h"
#include "platform/graph.h"
#include "platform/sim/sim.h"

namespace {
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}
}  // namespace

bool sim_save_png_area(const std::string& path, int left, int top, int width, int height, bool with_pointer) {
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > screen_width || top + height > screen_height) {
        return false;
    }
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(frame.data(), with_pointer);

    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
    for (int y = top; y < top + height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = left; x < left + width; ++x) {
            uint32_t p = frame[size_t(y) * screen_width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    uLongf z_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(z_size);
    if (compress2(z.data(), &z_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    z.resize(z_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

bool sim_save_png(const std::string& path, bool with_pointer) {
    return sim_save_png_area(path, 0, 0, screen_width, screen_height, with_pointer);
}

// The frame as raw 8-bit R, G, B triples, row by row, for comparing with a
// screenshot of the real machine.
bool sim_save_frame(const std::string& path, bool with_pointer) {
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(frame.data(), with_pointer);
    std::vector<uint8_t> out;
    out.reserve(frame.size() * 3);
    for (uint32_t p : frame) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}
