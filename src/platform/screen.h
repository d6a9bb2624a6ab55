// The state of the graphics library, shared by the drawing, text and display
// code of the platform front. Not for the system.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph_numbers.h"

struct graphics_state {
    uint8_t pixels[screen_height][screen_width];  // palette entries 0..15
    uint8_t entry_register[16];                   // palette entry -> colour register
    uint8_t registers[256][3];                    // 6-bit red, green, blue
    bool dirty;                                   // changed since the last present
    bool open;
    int result;

    int colour;
    int fill_colour;
    int line_thickness;  // 1 or 3
    int font;
    int text_direction;
    int text_size;
    int justify_horiz;
    int justify_vert;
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

// Defaults of a freshly opened screen: palette, colours, styles, font 0.
void graphics_defaults();
