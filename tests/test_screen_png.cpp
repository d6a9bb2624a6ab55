// The PNG files of the screens: what is saved reads back as the frame, and
// the reader takes the rows of any other encoder (every filter type, RGBA),
// so the committed screens are compared by their pixels.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/graph.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"

// Takes PNG files both ways: frames drawn here are saved and read back, and files built byte by
// byte go to the same reader, sim_read_png. For the second kind, filtered_png filters and
// compresses the rows, and put_chunk and put32 wrap the result as PNG chunks. The damage test
// alters a saved screen and expects the reader to return false.
class screen_png_test : public sim_test {};

TEST_F(screen_png_test, a_saved_screen_reads_back_as_its_frame) {
    init_graphics();
    for (int c = 0; c < 16; ++c) {
        set_fill_style(solid_fill, c);
        bar(c * 40, c * 30, c * 40 + 39, 479 - c * 10);
    }
    ASSERT_TRUE(sim_save_png("screen.png", false));
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(frame.data(), false);
    int width = 0, height = 0;
    std::vector<uint32_t> read;
    ASSERT_TRUE(sim_read_png("screen.png", width, height, read));
    EXPECT_EQ(width, screen_width);
    EXPECT_EQ(height, screen_height);
    ASSERT_EQ(read.size(), frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        // Only the low 24 bits count; the top byte may differ. The loop stops at the first
        // difference, to report one failure instead of one for each wrong pixel.
        if ((read[i] & 0xFFFFFF) != (frame[i] & 0xFFFFFF)) {
            ADD_FAILURE() << "pixel " << i << " differs";
            break;
        }
    }
}

namespace {
// PNG stores integers with the highest byte first: a width of 6 becomes 0, 0, 0, 6.
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}
// The length counts the data alone while the CRC covers type and data, so those two are joined in
// body first. An empty IEND gives 12 bytes: length, type and CRC.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}
// Picks the neighbour nearest to a + b - c: for 10, 20 and 15 that is 15, so c. Ties go to a, then
// b; another order would give bytes a PNG reader cannot undo.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
// A PNG file of `rows` (width x channels bytes each), row y filtered with
// filter type y % 5, in IDAT chunks of at most 7 bytes.
std::vector<uint8_t> filtered_png(const std::vector<std::vector<uint8_t>>& rows, int width, int channels) {
    std::vector<uint8_t> raw;
    // The first row is filtered against a row of zeros. rows must hold at least one row.
    std::vector<uint8_t> above(rows[0].size(), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
        const int filter = int(y % 5);
        raw.push_back(uint8_t(filter));
        const auto& r = rows[y];
        for (size_t i = 0; i < r.size(); ++i) {
            // The left neighbour is a whole pixel back, in the same channel: with 3 channels byte
            // 4 looks at byte 1. The first pixel has none and uses 0.
            const int a = i >= size_t(channels) ? r[i - size_t(channels)] : 0;
            const int b = above[i];
            const int c = i >= size_t(channels) ? above[i - size_t(channels)] : 0;
            const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
            // The difference wraps modulo 256: 5 with prediction 10 is stored as 251, and adding
            // 10 again gives 5.
            raw.push_back(uint8_t(r[i] - predicted));
        }
        above = r;
    }
    uLongf z_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(z_size);
    compress2(z.data(), &z_size, raw.data(), static_cast<uLong>(raw.size()), 1);
    z.resize(z_size);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(rows.size()));
    ihdr.insert(ihdr.end(), {8, uint8_t(channels == 3 ? 2 : 6), 0, 0, 0});
    put_chunk(out, "IHDR", ihdr);
    put_chunk(out, "tEXt", {'a', 0, 'b'});
    // The pieces cut the zlib stream at arbitrary places, so the reader has to treat all IDAT data
    // as one stream.
    for (size_t at = 0; at < z.size(); at += 7)
        put_chunk(out, "IDAT", std::vector<uint8_t>(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + 7))));
    put_chunk(out, "IEND", {});
    return out;
}
}  // namespace

TEST_F(screen_png_test, every_filter_type_and_rgba_read_as_their_pixels) {
    for (int channels : {3, 4}) {
        const int width = 6;
        std::vector<std::vector<uint8_t>> rows;
        for (int y = 0; y < 10; ++y) {
            std::vector<uint8_t> r;
            for (int i = 0; i < width * channels; ++i) r.push_back(uint8_t((y * 37 + i * 101 + (i * i) % 13) & 0xFF));
            rows.push_back(r);
        }
        const std::vector<uint8_t> file = filtered_png(rows, width, channels);
        FILE* f = std::fopen("filtered.png", "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        int w = 0, h = 0;
        std::vector<uint32_t> read;
        ASSERT_TRUE(sim_read_png("filtered.png", w, h, read)) << channels << " channels";
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, 10);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &rows[size_t(y)][size_t(x * channels)];
                // Alpha in p[3] is left out, and the top byte must be 0 for both channel counts.
                EXPECT_EQ(read[size_t(y * w + x)], uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                    << channels << " channels, filter " << y % 5 << ", x " << x;
            }
        }
    }
}

TEST_F(screen_png_test, a_damaged_file_is_not_read) {
    ASSERT_TRUE(sim_save_png("screen.png", false));
    FILE* f = std::fopen("screen.png", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> file(1 << 20);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    int w = 0, h = 0;
    std::vector<uint32_t> read;
    // Cut short, and one byte of the image data changed (the chunk's CRC no longer holds).
    for (size_t cut : {size_t(7), size_t(40), file.size() - 13}) {
        // 7 bytes end inside the 8-byte signature, 40 end inside the chunk head that follows the
        // 33 bytes of signature and IHDR, and the last cut loses the 12-byte IEND and one byte
        // before it.
        std::vector<uint8_t> part(file.begin(), file.begin() + long(cut));
        FILE* g = std::fopen("damaged.png", "wb");
        std::fwrite(part.data(), 1, part.size(), g);
        std::fclose(g);
        EXPECT_FALSE(sim_read_png("damaged.png", w, h, read)) << "cut at " << cut;
    }
    std::vector<uint8_t> changed = file;
    changed[50] ^= 0x40;
    FILE* g = std::fopen("damaged.png", "wb");
    std::fwrite(changed.data(), 1, changed.size(), g);
    std::fclose(g);
    EXPECT_FALSE(sim_read_png("damaged.png", w, h, read));
    EXPECT_FALSE(sim_read_png("no-such.png", w, h, read));
}
