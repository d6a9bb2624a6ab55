// Build-time generator of font 0: the 256 glyphs of code page 437 as 8x8
// bitmaps, taken from Linux console fonts (PSF1 or PSF2 with a Unicode
// table, already decompressed).
//
//   bitmap_font OUTPUT.cpp MAIN.psf [FALLBACK.psf ...]
//
// Each glyph comes from the first font that has it, looked up by the Unicode
// code point of the byte (or by a look-alike code point, see below). A glyph
// missing from all fonts fails the build with the list of what is missing.
//
// A few glyphs are drawn here instead: Debian's 8x8 console fonts have no
// glyph for them, or hold other shapes under their code points (their Greek
// letters of 0xE0-0xEF are box-drawing and maths glyphs, their triangles
// 0x10, 0x11, 0x1E and 0x1F are arrows).
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace {

using glyph_rows = std::vector<uint8_t>;  // 8 rows, bit 7 = leftmost pixel

struct console_font {
    std::string name;
    std::map<char32_t, glyph_rows> glyphs;
};

uint32_t le32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "bitmap_font: %s\n", message.c_str());
    return false;
}

// PSF1: 2 magic bytes, mode, height; 256 or 512 glyphs; then per glyph
// 16-bit code points ending with 0xFFFF (0xFFFE starts a sequence).
bool read_psf1(const std::string& d, console_font& font) {
    if (d.size() < 4) return fail(font.name + ": too short");
    const int mode = uint8_t(d[2]);
    const size_t height = uint8_t(d[3]);
    const size_t count = (mode & 1) ? 512 : 256;
    if (height != 8) return fail(font.name + ": not an 8x8 font");
    if (!(mode & 2)) return fail(font.name + ": no Unicode table");
    size_t at = 4 + count * height;
    if (d.size() < at) return fail(font.name + ": truncated");
    for (size_t g = 0; g < count; ++g) {
        glyph_rows rows(d.begin() + long(4 + g * height), d.begin() + long(4 + (g + 1) * height));
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > d.size()) return fail(font.name + ": truncated Unicode table");
            const char32_t u = uint8_t(d[at]) | uint8_t(d[at + 1]) << 8;
            at += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) in_sequence = true;
            else if (!in_sequence) font.glyphs.emplace(u, rows);
        }
    }
    return true;
}

// PSF2: 32-byte header; the Unicode table holds UTF-8 strings ending in 0xFF
// (0xFE starts a sequence).
bool read_psf2(const std::string& d, console_font& font) {
    if (d.size() < 32) return fail(font.name + ": too short");
    const uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16),
                   bytes = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height != 8 || bytes != 8) return fail(font.name + ": not an 8x8 font");
    if (!(flags & 1)) return fail(font.name + ": no Unicode table");
    size_t at = size_t(header) + size_t(count) * 8;
    if (count > 65536 || d.size() < at) return fail(font.name + ": truncated");
    for (size_t g = 0; g < count; ++g) {
        glyph_rows rows(d.begin() + long(header + g * 8), d.begin() + long(header + g * 8 + 8));
        bool in_sequence = false;
        for (;;) {
            if (at >= d.size()) return fail(font.name + ": truncated Unicode table");
            const uint8_t lead = uint8_t(d[at]);
            if (lead == 0xFF) { ++at; break; }
            if (lead == 0xFE) { ++at; in_sequence = true; continue; }
            const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            if (at + size_t(extra) >= d.size()) return fail(font.name + ": bad Unicode table");
            char32_t u = extra == 0 ? lead : char32_t(lead & (0x3F >> extra));
            for (int i = 1; i <= extra; ++i) u = u << 6 | (uint8_t(d[at + size_t(i)]) & 0x3F);
            at += size_t(extra) + 1;
            if (!in_sequence) font.glyphs.emplace(u, rows);
        }
    }
    return true;
}

bool read_font(const std::string& path, console_font& font) {
    font.name = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(path + ": cannot open");
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() >= 2 && uint8_t(d[0]) == 0x36 && uint8_t(d[1]) == 0x04) return read_psf1(d, font);
    if (d.size() >= 4 && d.compare(0, 4, "\x72\xb5\x4a\x86") == 0) return read_psf2(d, font);
    return fail(path + ": not a PSF font");
}

// Look-alike code points, tried when a font lacks the code point itself.
const std::multimap<char32_t, char32_t> look_alikes = {
    {0x00DF, 0x03B2},  // sharp s / beta
    {0x00B5, 0x03BC},  // micro sign / mu
    {0x03A9, 0x2126},  // omega / ohm sign
    {0x03B5, 0x2208},  // epsilon / element of
    {0x2219, 0x00B7},  // bullet operator / middle dot
};

// Glyphs drawn here, by code page 437 byte: '#' is a lit pixel.
const std::map<int, std::array<const char*, 8>> drawn_glyphs = {
    {0x10, {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......", "........"}},  // right triangle
    {0x11, {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.", "........"}},  // left triangle
    {0x1E, {"...#....", "...#....", "..###...", "..###...", ".#####..", ".#####..", "#######.", "........"}},  // up triangle
    {0x1F, {"#######.", ".#####..", ".#####..", "..###...", "..###...", "...#....", "...#....", "........"}},  // down triangle
    {0x9E, {"####....", "##.##...", "##.##.#.", "####.###", "##....#.", "##....#.", "##....##", "........"}},  // Pts
    {0xA9, {"........", "........", "........", "#######.", "##......", "##......", "........", "........"}},  // reversed not
    {0xE0, {"........", "........", ".###.##.", "##.###..", "##..#...", "##.###..", ".###.##.", "........"}},  // alpha
    {0xE2, {"#######.", ".##..##.", ".##.....", ".##.....", ".##.....", ".##.....", "####....", "........"}},  // Gamma
    {0xE3, {"........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..", "........"}},  // pi
    {0xE4, {"#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"}},  // Sigma
    {0xE5, {"........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....", "........"}},  // sigma
    {0xE7, {"........", ".###.##.", "##.###..", "...##...", "...##...", "...##...", "...###..", "........"}},  // tau
    {0xE8, {".######.", "...##...", "..####..", ".##..##.", ".##..##.", "..####..", "...##...", ".######."}},  // Phi
    {0xE9, {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...", "........"}},  // Theta
    {0xEA, {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"}},  // Omega
    {0xEB, {"...###..", "..##....", "...##...", ".#####..", "##..##..", "##..##..", ".####...", "........"}},  // delta
    {0xEC, {"........", "........", ".##..##.", "#..##..#", "#..##..#", ".##..##.", "........", "........"}},  // infinity
    {0xED, {".....##.", "....##..", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....", "##......"}},  // phi
    {0xEE, {"........", "........", "..####..", ".##.....", ".#####..", ".##.....", "..####..", "........"}},  // epsilon
    {0xEF, {"........", ".#####..", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", "........"}},  // intersection
    {0xF0, {"........", "#######.", "........", "#######.", "........", "#######.", "........", "........"}},  // identical to
};

glyph_rows drawn_glyph(const std::array<const char*, 8>& art) {
    glyph_rows rows(8, 0);
    for (size_t y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (art[y][x] == '#') rows[y] = uint8_t(rows[y] | (0x80 >> x));
        }
    }
    return rows;
}

const glyph_rows* find_glyph(const std::vector<console_font>& fonts, char32_t u) {
    for (const console_font& f : fonts) {
        if (auto it = f.glyphs.find(u); it != f.glyphs.end()) return &it->second;
    }
    auto [first, last] = look_alikes.equal_range(u);
    for (auto a = first; a != last; ++a) {
        for (const console_font& f : fonts) {
            if (auto it = f.glyphs.find(a->second); it != f.glyphs.end()) return &it->second;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bitmap_font OUTPUT.cpp MAIN.psf [FALLBACK.psf ...]\n");
        return 2;
    }
    std::vector<console_font> fonts(size_t(argc - 2));
    for (int i = 2; i < argc; ++i) {
        if (!read_font(argv[i], fonts[size_t(i - 2)])) return 1;
    }

    std::string out =
        "// Generated at build time from Linux console fonts; do not edit.\n"
        "#include \"platform/font_data.h\"\n\n"
        "const uint8_t cp437_bitmaps[256][8] = {\n";
    std::string missing;
    for (int code = 0; code < 256; ++code) {
        glyph_rows rows(8, 0);
        // 0x00, the blank and the non-breaking space (0xFF) are blank.
        if (code != 0x00 && code != 0x20 && code != 0xFF) {
            if (auto drawn = drawn_glyphs.find(code); drawn != drawn_glyphs.end()) {
                rows = drawn_glyph(drawn->second);
            } else if (const glyph_rows* g = find_glyph(fonts, cp437_unicode[code])) {
                rows = *g;
            } else {
                char item[32];
                std::snprintf(item, sizeof item, " 0x%02X(U+%04X)", code, unsigned(cp437_unicode[code]));
                missing += item;
            }
        }
        char line[96];
        std::snprintf(line, sizeof line,
                      "    {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},  // 0x%02X\n",
                      rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], code);
        out += line;
    }
    out += "};\n";
    if (!missing.empty()) {
        std::fprintf(stderr, "bitmap_font: no glyph in any font for:%s\n", missing.c_str());
        return 1;
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    if (!file) {
        std::fprintf(stderr, "bitmap_font: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
