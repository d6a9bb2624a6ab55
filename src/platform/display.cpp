// Showing the frame: palette conversion and the mouse pointer on top.
#include "display.h"

#include "clock.h"
#include "mouse_driver.h"
#include "poll.h"
#include "screen.h"

void flush_display() {
    present_if_pending();
    restart_delay_chain();
}

// The pointer: an arrow, 'X' black outline, 'o' white inside; its hot spot
// is the top-left pixel.
static const char* const pointer_shape[] = {
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooooX",
    "XoooooooX",
    "XooooooooX",
    "XoooooXXXXX",
    "XooXooX",
    "XoX XooX",
    "XX  XooX",
    "X    XooX",
    "     XooX",
    "      XX",
};

void compose_frame(uint32_t* out, bool with_pointer) {
    uint32_t entry_rgb[16];
    for (int e = 0; e < 16; ++e) {
        const uint8_t* r = graph.registers[graph.entry_register[e]];
        entry_rgb[e] = (uint32_t(level_to_8bit(r[0])) << 16) | (uint32_t(level_to_8bit(r[1])) << 8) |
                       level_to_8bit(r[2]);
    }
    for (int y = 0; y < screen_height; ++y) {
        const uint8_t* row = graph.pixels[y];
        uint32_t* o = out + y * screen_width;
        for (int x = 0; x < screen_width; ++x) o[x] = entry_rgb[row[x] & 15];
    }
    if (!with_pointer || !mouse_pointer_visible()) return;
    int px = mouse_pointer_x(), py = mouse_pointer_y();
    for (int r = 0; r < int(sizeof pointer_shape / sizeof pointer_shape[0]); ++r) {
        for (int c = 0; pointer_shape[r][c] != 0; ++c) {
            int x = px + c, y = py + r;
            if (x >= screen_width || y >= screen_height) continue;
            char p = pointer_shape[r][c];
            if (p == 'X') out[y * screen_width + x] = 0x000000;
            else if (p == 'o') out[y * screen_width + x] = 0xFFFFFF;
        }
    }
}
