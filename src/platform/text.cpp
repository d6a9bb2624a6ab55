// Text output of the graphics library: fonts 0 to 3, justification and the
// loading of font 3.
//
// The text box. out_text_xy places a box of text_width x text_height pixels
// by the justification: horizontally its left edge is x (left), x - width/2
// (centre) or x - width (right); vertically its top row is y (top),
// y - height/2 (centre), or its bottom row is y (bottom).
//   font 0      the box is the glyph cells, 8n x 8n pixels per byte at size n;
//   stroked     the box spans from the top of the capitals to the baseline
//               (both rows included), as wide as the glyphs' advances; the
//               descenders and accents of lower-case letters reach outside it.
//
// Pixel scales of the stroked fonts at size 0 (font units per pixel, a
// capital is 21 units high): Triplex 8/7 (box 25 px high), Small 1/3 (8 px,
// 10 px with descenders, so lines 10 px apart do not touch), sans-serif 7/15
// (11 px, 14 px with the dots of i and j and the descenders, so lines 15 px
// apart do not touch; the longest instruction line is under 560 px). Size
// n >= 1 scales that by n/4, so size 4 equals size 0.
//
// A byte that a stroked font has no glyph for (below 32, 127 and above)
// is drawn as its font-0 glyph stretched over the text box's height and a
// capital's height in width (21 font units). One byte is read otherwise:
// 0xB4, a box-drawing piece in code page 437, stands for the acute accent
// (as in Latin-1) in the texts that use it ("Don´t press"), so the stroked
// fonts draw it as an accent, one stroke as wide as the font's apostrophe.
// Font 0 keeps code page 437.
//
// Font 3 comes from the file sans_serif_font_file in the driver-and-font
// directory, read when the screen opens; when the file is missing, not a
// regular file, unreadable or not a Hershey font, font 3 draws as font 0 at
// size 1.
//
// Text runs horizontally in either direction setting.
#include "platform/text.h"

#include <algorithm>
#include <memory>

#include "base/files.h"
#include "platform/font_data.h"
#include "platform/graph_numbers.h"
#include "platform/hershey.h"
#include "platform/screen.h"

const char* const sans_serif_font_file = "sans.jhf";

namespace {

struct text_record {
    std::unique_ptr<hershey_font> sans_font;  // font 3 once loaded
};
text_record fonts;

constexpr int fallback_units = hershey_baseline - hershey_cap_top;  // 21

struct text_font {
    bool stroked;
    int pixel;               // font 0: screen pixels per glyph pixel
    hershey_font_view view;  // stroked fonts
    long num, den;           // stroked fonts: pixels per font unit
};

text_font current_font() {
    const int size = std::clamp(graph.text_size, 0, 10);
    auto stroked = [size](hershey_font_view view, long num, long den) {
        if (size >= 1) {
            num *= size;
            den *= 4;
        }
        return text_font{true, 1, view, num, den};
    };
    switch (graph.font) {
    case triplex_font: return stroked(triplex_font_data, 8, 7);
    case small_font: return stroked(small_font_data, 1, 3);
    case sans_serif_font:
        if (fonts.sans_font) return stroked(fonts.sans_font->view(), 7, 15);
        return text_font{false, 1, {}, 1, 1};
    default: return text_font{false, std::max(size, 1), {}, 1, 1};
    }
}

// Font units to pixels, rounded half up.
int scaled(const text_font& f, long units) {
    const long twice = 2 * units * f.num + f.den;
    const long d = 2 * f.den;
    return static_cast<int>(twice >= 0 ? twice / d : -((-twice + d - 1) / d));
}

// A glyph of a stroked font with the points it indexes.
struct stroked_glyph_ref {
    hershey_glyph glyph;
    const hershey_point* points;
    std::size_t point_count;
};

constexpr unsigned char acute_byte = 0xB4;
// Down to the left from the top of the capitals, around the middle of the
// apostrophe's advance.
constexpr hershey_point acute_points[] = {{2, -12}, {-1, -8}};

bool stroked_glyph(const text_font& f, unsigned char c, stroked_glyph_ref& ref) {
    if (c == acute_byte) {
        const hershey_glyph& apostrophe = f.view.glyphs['\'' - hershey_first_char];
        const int middle = (apostrophe.left + apostrophe.right) / 2;
        ref = {{static_cast<int8_t>(apostrophe.left - middle), static_cast<int8_t>(apostrophe.right - middle), 0, 2},
               acute_points, 2};
        return true;
    }
    if (c < hershey_first_char || c >= hershey_first_char + hershey_glyph_count) return false;
    ref = {f.view.glyphs[c - hershey_first_char], f.view.points, f.view.point_count};
    return true;
}

long advance_units(const text_font& f, unsigned char c) {
    stroked_glyph_ref ref;
    return stroked_glyph(f, c, ref) ? ref.glyph.right - ref.glyph.left : fallback_units;
}

int box_height(const text_font& f) {
    if (!f.stroked) return 8 * f.pixel;
    return -scaled(f, hershey_cap_top - hershey_baseline) + 1;
}

int box_width(const text_font& f, const std::string& text) {
    if (!f.stroked) return 8 * f.pixel * static_cast<int>(text.size());
    long units = 0;
    for (unsigned char c : text) units += advance_units(f, c);
    return scaled(f, units);
}

// A font-0 glyph stretched over w x h pixels with its top left at (x, y).
void draw_bitmap_glyph(unsigned char c, int x, int y, int w, int h) {
    const uint8_t* rows = cp437_bitmaps[c];
    for (int dy = 0; dy < h; ++dy) {
        const uint8_t row = rows[dy * 8 / h];
        for (int dx = 0; dx < w; ++dx) {
            if (row & (0x80 >> (dx * 8 / w))) plot(x + dx, y + dy, graph.colour);
        }
    }
}

void draw_stroked_glyph(const text_font& f, const stroked_glyph_ref& ref, long pen, int left, int baseline) {
    const hershey_glyph& g = ref.glyph;
    if (g.first > ref.point_count || g.count > ref.point_count - g.first) return;
    const hershey_point* p = ref.points + g.first;
    bool pen_down = false;
    int last_x = 0, last_y = 0;
    for (uint32_t i = 0; i < g.count; ++i) {
        if (p[i].x == hershey_pen_up) {
            pen_down = false;
            continue;
        }
        const int x = left + scaled(f, pen + p[i].x - g.left);
        const int y = baseline + scaled(f, p[i].y - hershey_baseline);
        const bool stroke_goes_on = i + 1 < g.count && p[i + 1].x != hershey_pen_up;
        if (pen_down) thin_line(last_x, last_y, x, y, graph.colour);
        else if (!stroke_goes_on) plot(x, y, graph.colour);  // a dot on its own
        pen_down = true;
        last_x = x;
        last_y = y;
    }
}

}  // namespace

void out_text_xy(int x, int y, const std::string& text) {
    const text_font f = current_font();
    const int width = box_width(f, text), height = box_height(f);
    int left = x;
    if (graph.justify_horiz == center_text) left -= width / 2;
    else if (graph.justify_horiz == right_text) left -= width;
    int top = y;
    if (graph.justify_vert == center_text) top -= height / 2;
    else if (graph.justify_vert == bottom_text) top -= height - 1;

    if (!f.stroked) {
        const int n = f.pixel;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int cell_x = left + static_cast<int>(i) * 8 * n;
            if (cell_x >= screen_width) break;
            draw_bitmap_glyph(static_cast<unsigned char>(text[i]), cell_x, top, 8 * n, 8 * n);
        }
        return;
    }

    const int baseline = top + height - 1;
    long pen = 0;
    for (unsigned char c : text) {
        if (stroked_glyph_ref ref; stroked_glyph(f, c, ref)) {
            draw_stroked_glyph(f, ref, pen, left, baseline);
        } else {
            const int x0 = left + scaled(f, pen);
            draw_bitmap_glyph(c, x0, top, left + scaled(f, pen + fallback_units) - x0, height);
        }
        pen += advance_units(f, c);
    }
}

int text_width(const std::string& text) {
    return box_width(current_font(), text);
}

int text_height(const std::string&) {
    return box_height(current_font());
}

bool load_sans_serif_font(const std::string& directory) {
    fonts.sans_font.reset();
    std::string path = sans_serif_font_file;
    if (!directory.empty()) path = directory + (directory.back() == '/' ? "" : "/") + path;

    std::string text;
    if (!file_read_whole(path, hershey_max_file_bytes, text)) return false;

    auto font = std::make_unique<hershey_font>();
    if (!parse_hershey(text, *font)) return false;
    fonts.sans_font = std::move(font);
    return true;
}

void sans_serif_font_unload() { fonts = {}; }

bool sans_serif_font_loaded() { return fonts.sans_font != nullptr; }
