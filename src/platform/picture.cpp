// Composing the picture: each palette entry's colour, and the mouse pointer
// on top.
#include "platform/picture.h"

namespace {
// The pointer: an arrow, 'X' black outline, 'o' white inside; its hot spot
// is the top-left pixel.
const char* const pointer_shape[] = {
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

constexpr int pointer_rows_count = int(sizeof pointer_shape / sizeof pointer_shape[0]);
}  // namespace

// When the pointer is hidden, top and end are left untouched, so read them only after a true
// return.
bool pointer_rows(const picture& shown, int& top, int& end) {
    if (!shown.pointer_visible) return false;
    top = shown.pointer_y;
    // Cut at the bottom edge: the arrow has 17 rows, so at pointer_y 470 end is 480, not 487.
    end = top + pointer_rows_count < screen_height ? top + pointer_rows_count : screen_height;
    return true;
}

void compose_rows(const picture& shown, uint32_t* out, size_t pitch_pixels, int first_row, int end_row,
                  bool with_pointer) {
    for (int y = first_row; y < end_row; ++y) {
        const uint8_t* row = shown.pixels[y];
        // out begins at first_row, not at screen row 0, and the pitch counts pixels, not bytes.
        uint32_t* o = out + size_t(y - first_row) * pitch_pixels;
        // The mask keeps the index inside the 16 entries whatever the byte holds.
        for (int x = 0; x < screen_width; ++x) o[x] = shown.entry_rgb[row[x] & 15];
    }
    if (!with_pointer || !shown.pointer_visible) return;
    int px = shown.pointer_x, py = shown.pointer_y;
    for (int r = 0; r < pointer_rows_count; ++r) {
        int y = py + r;
        // A band gets just its slice of the arrow: with the pointer at y 100, rows 110..119 take
        // arrow rows 10..16.
        if (y < first_row || y >= end_row) continue;
        uint32_t* o = out + size_t(y - first_row) * pitch_pixels;
        for (int c = 0; pointer_shape[r][c] != 0; ++c) {
            int x = px + c;
            if (x >= screen_width) continue;
            char p = pointer_shape[r][c];
            // A space in the shape matches neither case, so the picture shows through there.
            if (p == 'X') o[x] = 0x000000;
            else if (p == 'o') o[x] = 0xFFFFFF;
        }
    }
}

void compose_frame(const picture& shown, uint32_t* out, bool with_pointer) {
    compose_rows(shown, out, screen_width, 0, screen_height, with_pointer);
}
