// Stroked fonts in the Hershey text format (.jhf), as Debian's
// hershey-fonts-data ships them: the parser shared by the build-time font
// generator and the run-time loader of font 3, and the parsed form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A font holds the glyphs of the bytes 32..126, one record each, in order.
constexpr int hershey_first_char = 32;
constexpr int hershey_glyph_count = 95;

// Font units: y grows downwards; capitals span y -12 (top) to 9 (baseline)
// in the Roman and Futura sets.
constexpr int hershey_cap_top = -12;
constexpr int hershey_baseline = 9;

// A point of a glyph's strokes, or pen_up between two strokes.
struct hershey_point {
    int8_t x;
    int8_t y;
};
constexpr int8_t hershey_pen_up = -128;

struct hershey_glyph {
    int8_t left;     // left edge; the advance is right - left
    int8_t right;
    uint32_t first;  // index of the first point in the font's points
    uint32_t count;  // points of the glyph, pen-ups included
};

// A font's glyphs and points, owned elsewhere (built-in tables or a
// hershey_font).
struct hershey_font_view {
    const hershey_glyph* glyphs;  // hershey_glyph_count of them
    const hershey_point* points;
    std::size_t point_count;
};

struct hershey_font {
    hershey_glyph glyphs[hershey_glyph_count];
    std::vector<hershey_point> points;

    hershey_font_view view() const { return {glyphs, points.data(), points.size()}; }
};

// Largest font file accepted; the Debian files are under 20 KB.
constexpr std::size_t hershey_max_file_bytes = 256 * 1024;

// Parses the first hershey_glyph_count glyph records of a .jhf text.
// False, with `font` unspecified, when the text is not such a font: too
// short, too long, a malformed record or a coordinate out of range.
bool parse_hershey(std::string_view text, hershey_font& font);
