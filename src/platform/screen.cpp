// Drawing into the framebuffer: the graphics library's state, its lines,
// bars, circles, pictures and palette. Text is in text.cpp, the start-up in
// graph.cpp, showing the frame in display.cpp and present.cpp.
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

// One global state holds the pixels, the current drawing settings and the palette, and the
// functions below read or change it in place. Settings made by the set_ functions apply to later
// drawing and leave pixels already drawn as they are. Lines pass through styled_line, which clips
// them and hands them to thin_line; single pixels end in plot and filled areas in fill_rect, and
// both cut off what lies outside the screen. Colours are reduced to 0..15 before they are stored.
// Changes to pixels or palette set the dirty flag.
graphics_state graph;

// ---- drawing ----

void fill_rect(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Clipping relies on the corners being in order. A rectangle wholly off the screen comes out
    // reversed: x 700..710 becomes 700..639, and the test below returns before the negative width
    // could turn into a huge memset length.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width - 1);
    y2 = std::min(y2, screen_height - 1);
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y) {
        std::memset(&graph.pixels[y][x1], colour & 15, static_cast<size_t>(x2 - x1 + 1));
    }
    graph.dirty = true;
    // Tested after clipping, so a rectangle larger than the screen counts as a full fill too.
    if (x1 == 0 && y1 == 0 && x2 == screen_width - 1 && y2 == screen_height - 1) {
        backend_note_full_screen_fill(colour & 15);
    }
}

// Bresenham stepping with dy kept negative, so one error term serves all directions. From (0,0) to
// (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
void thin_line(int x1, int y1, int x2, int y2, int colour) {
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        // Both tests must use the same e2, taken before err changes; when both hold, the step is
        // diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// Cohen-Sutherland clipping against a margin around the screen, so that the
// stepping loop of thin_line stays short whatever the coordinates.
static bool clip_line(long& x1, long& y1, long& x2, long& y2) {
    const long lo_x = -4, lo_y = -4, hi_x = screen_width + 3, hi_y = screen_height + 3;
    auto code = [&](long x, long y) {
        int c = 0;
        if (x < lo_x) c |= 1; else if (x > hi_x) c |= 2;
        if (y < lo_y) c |= 4; else if (y > hi_y) c |= 8;
        return c;
    };
    int c1 = code(x1, y1), c2 = code(x2, y2);
    while (true) {
        if (!(c1 | c2)) return true;
        if (c1 & c2) return false;
        int c = c1 ? c1 : c2;
        long x, y;
        // The division cannot be by zero: this end lies beyond the bound and the other does not,
        // or c1 & c2 would have rejected the line, so y1 and y2 differ. The same holds for x
        // below.
        if (c & 8) { x = x1 + (x2 - x1) * (hi_y - y1) / (y2 - y1); y = hi_y; }
        else if (c & 4) { x = x1 + (x2 - x1) * (lo_y - y1) / (y2 - y1); y = lo_y; }
        else if (c & 2) { y = y1 + (y2 - y1) * (hi_x - x1) / (x2 - x1); x = hi_x; }
        else { y = y1 + (y2 - y1) * (lo_x - x1) / (x2 - x1); x = lo_x; }
        if (c == c1) { x1 = x; y1 = y; c1 = code(x1, y1); }
        else { x2 = x; y2 = y; c2 = code(x2, y2); }
    }
}

static void styled_line(int x1, int y1, int x2, int y2) {
    long a = x1, b = y1, c = x2, d = y2;
    if (!clip_line(a, b, c, d)) return;
    // Lines that lie within the margin are not changed by the clipping, so
    // every line with on-screen coordinates is drawn exactly.
    int ax = static_cast<int>(a), ay = static_cast<int>(b);
    int bx = static_cast<int>(c), by = static_cast<int>(d);
    // A thick line is three thin ones side by side, shifted across its longer direction. The shift
    // of one pixel is smaller than the clipping margin, so ends cut at the margin stay off the
    // screen.
    if (graph.line_thickness == thick_width) {
        bool mostly_horizontal = std::abs(bx - ax) >= std::abs(by - ay);
        for (int o = -1; o <= 1; ++o) {
            if (mostly_horizontal) thin_line(ax, ay + o, bx, by + o, graph.colour);
            else thin_line(ax + o, ay, bx + o, by, graph.colour);
        }
    } else {
        thin_line(ax, ay, bx, by, graph.colour);
    }
}

void clear_device() { fill_rect(0, 0, screen_width - 1, screen_height - 1, 0); }
int get_max_x() { return screen_width - 1; }
int get_max_y() { return screen_height - 1; }
void set_color(int colour) { graph.colour = colour & 15; }
int get_color() { return graph.colour; }
void set_fill_style(int, int colour) { graph.fill_colour = colour & 15; }

void set_line_style(int, unsigned, int thickness) {
    graph.line_thickness = thickness == thick_width ? thick_width : norm_width;
}

void bar(int x1, int y1, int x2, int y2) { fill_rect(x1, y1, x2, y2, graph.fill_colour); }

void rectangle(int x1, int y1, int x2, int y2) {
    // Thick sides reach one pixel past the corners, so the corners are square.
    int e = graph.line_thickness == thick_width ? (x1 <= x2 ? 1 : -1) : 0;
    // With x1 > x2, e is -1, so the horizontal sides still grow outwards.
    styled_line(x1 - e, y1, x2 + e, y1);
    styled_line(x2, y1, x2, y2);
    styled_line(x2 + e, y2, x1 - e, y2);
    styled_line(x1, y2, x1, y1);
}

void line(int x1, int y1, int x2, int y2) { styled_line(x1, y1, x2, y2); }

// Midpoint circle: one eighth is stepped from (r, 0) until x < y and mirrored into the other
// seven. For r = 2 the steps are (2,0) and (2,1). Radius 0 gives a single pixel; a negative one,
// as from a thick circle of radius 0, draws nothing.
static void circle_outline(int cx, int cy, int r) {
    if (r < 0) return;
    int x = r, y = 0, err = 1 - r;
    while (x >= y) {
        plot(cx + x, cy + y, graph.colour); plot(cx + y, cy + x, graph.colour);
        plot(cx - y, cy + x, graph.colour); plot(cx - x, cy + y, graph.colour);
        plot(cx - x, cy - y, graph.colour); plot(cx - y, cy - x, graph.colour);
        plot(cx + y, cy - x, graph.colour); plot(cx + x, cy - y, graph.colour);
        ++y;
        if (err < 0) err += 2 * y + 1;
        else { --x; err += 2 * (y - x) + 1; }
    }
}

void circle(int x, int y, int radius) {
    if (radius > 4 * screen_width) return;  // nothing of it can be on the screen
    circle_outline(x, y, radius);
    if (graph.line_thickness == thick_width) {
        circle_outline(x, y, radius - 1);
        circle_outline(x, y, radius + 1);
    }
}

void put_pixel(int x, int y, int colour) { plot(x, y, colour); }

int get_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    return graph.pixels[y][x];
}

void set_text_style(int font, int direction, int size) {
    // The font is settled first because the size below depends on it: an unknown font with size 0
    // becomes the default font at size 1, while another valid font keeps 0.
    graph.font = (font >= 0 && font <= sans_serif_font) ? font : default_font;
    graph.text_direction = direction;
    graph.text_size = size < 1 ? (graph.font == default_font ? 1 : 0) : size;
    if (graph.text_size > 10) graph.text_size = 10;
}

void set_text_justify(int horiz, int vert) {
    graph.justify_horiz = std::clamp(horiz, 0, 2);
    graph.justify_vert = std::clamp(vert, 0, 2);
}

// ---- pictures ----

static bool image_extent(int x1, int y1, int x2, int y2, int& w, int& h) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    w = x2 - x1 + 1;
    h = y2 - y1 + 1;
    return w > 0 && h > 0 && w <= 65536 && h <= 65536;
}

unsigned image_size(int x1, int y1, int x2, int y2) {
    int w, h;
    if (!image_extent(x1, y1, x2, y2, w, h)) return 0;
    // Four header bytes, then one byte per pixel: corners (0,0) and (9,4) give 4 + 10 * 5 = 54.
    // get_image writes exactly this layout, so its buffer must be at least this large.
    return 4u + static_cast<unsigned>(w) * static_cast<unsigned>(h);
}

void get_image(int x1, int y1, int x2, int y2, void* image) {
    int w, h;
    if (image == nullptr || !image_extent(x1, y1, x2, y2, w, h)) return;
    int left = std::min(x1, x2), top = std::min(y1, y2);
    auto* out = static_cast<uint8_t*>(image);
    // Width and height are stored less one, so that 65536 still fits in 16 bits; put_image adds
    // the one back.
    uint16_t wm1 = static_cast<uint16_t>(w - 1), hm1 = static_cast<uint16_t>(h - 1);
    std::memcpy(out, &wm1, 2);
    std::memcpy(out + 2, &hm1, 2);
    out += 4;
    for (int y = 0; y < h; ++y) {
        // Pixels off the screen are read as 0, so the image keeps its full size and row length.
        for (int x = 0; x < w; ++x) *out++ = static_cast<uint8_t>(get_pixel(left + x, top + y));
    }
}

void put_image(int x, int y, const void* image, int) {
    if (image == nullptr) return;
    const auto* in = static_cast<const uint8_t*>(image);
    uint16_t wm1, hm1;
    std::memcpy(&wm1, in, 2);
    std::memcpy(&hm1, in + 2, 2);
    in += 4;
    int w = wm1 + 1, h = hm1 + 1;
    for (int row = 0; row < h; ++row) {
        // plot drops pixels off the screen, while the index still counts whole rows, so a partly
        // visible image is not skewed.
        for (int col = 0; col < w; ++col) plot(x + col, y + row, in[row * w + col]);
    }
}

// ---- palette ----

void set_palette(int entry, int colour_register) {
    if (entry < 0 || entry > 15) return;
    // Pixels hold entries, not colours, so this recolours what is already drawn. The mask limits
    // an entry to the first 64 registers, though set_rgb_palette can change all 256.
    graph.entry_register[entry] = static_cast<uint8_t>(colour_register & 63);
    graph.dirty = true;
}

void set_rgb_palette(int colour_register, int red, int green, int blue) {
    if (colour_register < 0 || colour_register > 255) return;
    // Components keep their low 6 bits and are not scaled: 63 is the brightest, and 64 wraps to 0.
    graph.registers[colour_register][0] = static_cast<uint8_t>(red & 63);
    graph.registers[colour_register][1] = static_cast<uint8_t>(green & 63);
    graph.registers[colour_register][2] = static_cast<uint8_t>(blue & 63);
    graph.dirty = true;
}

unsigned long max_avail() { return backend_max_avail(); }
