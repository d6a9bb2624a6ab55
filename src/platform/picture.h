// The 640x480 picture of 16 colours as the front hands it to a machine:
// the framebuffer's palette entries, the colour each entry shows, and the
// mouse pointer, which is drawn on top and never into the framebuffer.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int screen_width = 640;
constexpr int screen_height = 480;

struct picture {
    const uint8_t (*pixels)[screen_width] = nullptr;  // screen_height rows of palette entries 0..15
    uint32_t entry_rgb[16] = {};                      // each entry's colour, 0x00RRGGBB
    bool pointer_visible = false;
    int pointer_x = 0, pointer_y = 0;                 // the pointer's hot spot, its top-left pixel
};

// The picture as the display shows it: 640x480 pixels of 0x00RRGGBB, with
// the pointer on top when it is visible and with_pointer asks for it.
void compose_frame(const picture& shown, uint32_t* out, bool with_pointer);
// The same for rows first_row..end_row-1 only, each pitch_pixels after the
// one before in out (a machine that shows only what has changed).
void compose_rows(const picture& shown, uint32_t* out, size_t pitch_pixels, int first_row, int end_row,
                  bool with_pointer);
// The rows top..end-1 that the pointer covers; false when it is hidden.
bool pointer_rows(const picture& shown, int& top, int& end);
