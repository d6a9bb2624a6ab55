// A small PNG reader of the tests' own: 8-bit RGB or RGBA, not interlaced
// (what a browser's screenshot is), to compare pictures.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct rgb_picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
};

inline bool read_png(const std::string& bytes, rgb_picture& out) {
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    std::string data;
    int channels = 0;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = u32(at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size()) return false;
        if (type == "IHDR") {
            out.width = int(u32(at + 8));
            out.height = int(u32(at + 12));
            const int depth = uint8_t(bytes[at + 16]), colour = uint8_t(bytes[at + 17]);
            if (depth != 8 || (colour != 2 && colour != 6) || bytes[at + 20] != 0) return false;
            channels = colour == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            data += bytes.substr(at + 8, length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0) return false;
    const size_t stride = size_t(out.width) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * size_t(out.height));
    uLongf raw_size = uLongf(raw.size());
    if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size())) != Z_OK ||
        raw_size != raw.size()) {
        return false;
    }
    std::vector<uint8_t> previous(stride, 0), row(stride);
    out.rgb.clear();
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* line = raw.data() + size_t(y) * (stride + 1);
        const int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(channels) ? row[i - size_t(channels)] : 0;
            const int b = previous[i];
            const int c = i >= size_t(channels) ? previous[i - size_t(channels)] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: predicted = 0; break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: return false;
            }
            row[i] = uint8_t(line[1 + i] + predicted);
        }
        for (int x = 0; x < out.width; ++x) {
            for (int k = 0; k < 3; ++k) out.rgb.push_back(row[size_t(x * channels + k)]);
        }
        previous = row;
    }
    return true;
}
