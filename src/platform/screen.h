// The state of the graphics library, shared by the drawing, text and display
// code of the platform front. Not for the system.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/graph_numbers.h"

// 256 colour registers of 6-bit red, green and blue. The first 64 hold the 64
// EGA colours: bits 0-2 are blue, green and red at two thirds, bits 3-5 the
// same at one third; the others are black.
using colour_registers = std::array<std::array<uint8_t, 3>, 256>;
constexpr colour_registers ega_colour_registers() {
    colour_registers r{};
    for (int n = 0; n < 64; ++n) {
        r[n][0] = static_cast<uint8_t>((n & 4 ? 42 : 0) + (n & 32 ? 21 : 0));
        r[n][1] = static_cast<uint8_t>((n & 2 ? 42 : 0) + (n & 16 ? 21 : 0));
        r[n][2] = static_cast<uint8_t>((n & 1 ? 42 : 0) + (n & 8 ? 21 : 0));
    }
    return r;
}

// The library before init_graph; init_graph starts a freshly opened screen
// from the same values: black, the default palette, colour 15, font 0.
struct graphics_state {
    uint8_t pixels[screen_height][screen_width] = {};  // palette entries 0..15
    // Palette entry -> colour register.
    uint8_t entry_register[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    colour_registers registers = ega_colour_registers();
    bool dirty = true;  // changed since the last present
    bool open = false;
    int result = gr_ok;

    int colour = 15;
    int fill_colour = 15;
    int line_thickness = norm_width;  // norm_width or thick_width
    int font = default_font;
    int text_direction = 0;
    int text_size = 1;
    int justify_horiz = left_text;
    int justify_vert = top_text;
    std::string font_path;  // driver-and-font directory of init_graph
};

extern graphics_state graph;

// Drawing into the framebuffer, clipped to the screen.
inline void plot(int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < screen_width && y < screen_height) {
        graph.pixels[y][x] = static_cast<uint8_t>(colour & 15);
        graph.dirty = true;
    }
}
void fill_rect(int x1, int y1, int x2, int y2, int colour);  // inclusive, any corner order
void thin_line(int x1, int y1, int x2, int y2, int colour);  // 1 pixel, both ends
