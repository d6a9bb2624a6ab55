// PNG screenshots of the simulated screen: 8-bit RGB, compressed with zlib;
// and the reading of such a file back, for comparing screens by their pixels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <zlib.h>

#include "platform/display.h"
#include "platform/picture.h"
#include "platform/sim/sim.h"

namespace {
// Saves the composed frame of the current picture as a PNG or as bare RGB bytes, and turns PNG
// bytes back into 0x00RRGGBB pixels. Saving builds the whole file in memory: rows with a leading
// filter byte, then zlib, then the chunks; the file is opened only when its bytes are ready, so a
// failed compression touches nothing on disk. Reading goes the other way: each chunk is checked,
// the image data joined and inflated, and the filters undone row by row. Integers in the file have
// their high byte first, through put32 and get32.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The Paeth predictor of the PNG filters.
uint8_t paeth(int a, int b, int c) {
    // The neighbour closest to a + b - c wins; ties go to a, then b, and that order must stay or
    // files filtered elsewhere decode wrongly. With a=10, b=20, c=12, p is 18, the distances are
    // 8, 2 and 6, and b is chosen.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The length counts the data alone, while the CRC covers type and data; so those two are joined in
// one body first.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}
}  // namespace

bool sim_save_png_area(const std::string& path, int left, int top, int width, int height, bool with_pointer) {
    // The area must lie wholly on the screen and hold at least one pixel; nothing is clipped.
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > screen_width || top + height > screen_height) {
        return false;
    }
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(current_picture(), frame.data(), with_pointer);

    // Each row takes one filter byte and three bytes a pixel: 100 pixels make 301 bytes.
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
    // compressBound gives the most that zlib may need; compress2 puts the true length into z_size,
    // and the buffer is then cut to it.
    uLongf z_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(z_size);
    if (compress2(z.data(), &z_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
    z.resize(z_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    // After the depth come colour type 2 and zeros for compression, filter method and interlace;
    // sim_decode_png demands the same zeros.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports what fails only when the buffer is flushed.
    return std::fclose(f) == 0 && ok;
}

bool sim_save_png(const std::string& path, bool with_pointer) {
    return sim_save_png_area(path, 0, 0, screen_width, screen_height, with_pointer);
}

// The frame as raw 8-bit R, G, B triples, row by row, for comparing with a
// screenshot of the real machine.
bool sim_save_frame(const std::string& path, bool with_pointer) {
    // No header is written, so whoever reads the file must know the screen's size.
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(current_picture(), frame.data(), with_pointer);
    std::vector<uint8_t> out;
    out.reserve(frame.size() * 3);
    for (uint32_t p : frame) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// A file that can't be opened gives an empty string, which fails at the signature.
bool sim_read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& rgb) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return sim_decode_png(file, width, height, rgb);
}

// On false the outputs may already have changed: the size is stored when IHDR is read, and rgb is
// filled before the filters are known to be valid.
bool sim_decode_png(const std::string& bytes, int& width, int& height, std::vector<uint32_t>& rgb) {
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return false;
    int channels = 0;
    std::vector<uint8_t> z;
    bool ended = false;
    for (size_t at = 8; !ended;) {
        // A chunk has 12 bytes besides its data: length, type and CRC. The subtraction can't wrap,
        // because the next check keeps at from passing the end.
        if (file.size() - at < 12) return false;
        const uint32_t length = get32(&file[at]);
        // The length comes from the file, so it is compared with what is left rather than added to
        // at, where it could overflow.
        if (length > file.size() - at - 12) return false;
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = &file[at + 8];
        // Checked before the chunk is used; types not handled below are passed over, but their CRC
        // must be right too.
        if (get32(data + length) != static_cast<uint32_t>(crc32(0, type, length + 4))) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return false;
            width = static_cast<int>(get32(data));
            height = static_cast<int>(get32(data + 4));
            // 8 bits a sample, RGB or RGBA, no interlace.
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            // Sizes from 2^31 up turn negative in the cast and fall here as well. The upper limit
            // bounds the memory: at most 8192 * (1 + 4 * 8192) bytes of rows.
            if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
            channels = data[9] == 2 ? 3 : 4;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The zlib stream may be split anywhere between IDAT chunks, so it is joined before
            // inflating.
            z.insert(z.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + length;
    }
    // Still 0 when no IHDR came.
    if (channels == 0) return false;
    const size_t row_bytes = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw(size_t(height) * (1 + row_bytes));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    // The data must fill the rows exactly: too much makes uncompress fail, too little leaves
    // raw_size short.
    if (uncompress(raw.data(), &raw_size, z.data(), static_cast<uLong>(z.size())) != Z_OK || raw_size != raw.size())
        return false;

    // The row above the first counts as zeros.
    std::vector<uint8_t> previous(row_bytes, 0), row(row_bytes);
    rgb.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = &raw[size_t(y) * (1 + row_bytes)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < row_bytes; ++i) {
            // a is the same sample one pixel to the left, b the one above, c the one above a; left
            // of the row's start they are 0. The step back is a whole pixel, 3 or 4 bytes.
            const int a = i >= size_t(channels) ? row[i - size_t(channels)] : 0;
            const int b = previous[i];
            const int c = i >= size_t(channels) ? previous[i - size_t(channels)] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: predicted = 0; break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: return false;
            }
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        // The fourth byte of an RGBA pixel is dropped, not blended.
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &row[size_t(x) * size_t(channels)];
            rgb[size_t(y) * size_t(width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        previous = row;
    }
    return true;
}
