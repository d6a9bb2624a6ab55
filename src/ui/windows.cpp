// Framed windows and the picture saved under a dialog.
#include "ui/windows.h"

#include "platform/platform.h"
#include "ui/mouse.h"

static constexpr int horizontal = 0;

void draw_window(int x, int y, int w, int h, uint8_t body_colour, uint8_t frame_colour,
                 const std::string& title) {
    set_fill_style(solid_fill, body_colour);
    bar(x, y, x + w, y + h);
    set_fill_style(solid_fill, frame_colour);
    set_color(frame_colour);
    rectangle(x, y, x + w, y + h);
    // Both corners are painted, so y to y + 15 makes 16 rows; drawn after the body, the bar covers
    // its top.
    bar(x, y, x + w, y + 15);
    set_text_justify(center_text, center_text);
    set_color(body_colour);
    set_text_style(default_font, horizontal, 0);
    out_text_xy(x + w / 2, y + 8, title);
}

void save_under(int x, int y, int w, int h, saved_image& image) {
    // The corners are inclusive: the block holds (w + 1) x (h + 1) pixels, and restore_under needs
    // only its top left corner.
    unsigned size = image_size(x, y, x + w, y + h);
    if (max_avail() < size) {
        halt_with_message("M\x84lu on v\x84he!", 0);
    }
    image.assign(size, 0);
    get_image(x, y, x + w, y + h, image.data());
}

void restore_under(int x, int y, saved_image& image) {
    mouse_cursor(false);
    put_image(x, y, image.data(), copy_put);
    mouse_cursor(true);
    // Swapping with an empty temporary gives the memory back at once; clear() would keep the
    // capacity.
    saved_image().swap(image);
}
