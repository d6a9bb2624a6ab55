// Showing the frame. Every poll of the input presents pending drawing at the
// display's pace; flush_display presents it now and restarts the delay chain,
// so a count that starts after it starts with the drawing on the display.
#pragma once

#include <cstdint>

void flush_display();

// The frame as the display shows it: 640x480 pixels of 0x00RRGGBB through
// the current palette, with the mouse pointer on top when it is visible.
void compose_frame(uint32_t* out, bool with_pointer);
// 6-bit colour level to 8 bits.
constexpr uint8_t level_to_8bit(int level) {
    return static_cast<uint8_t>(((level & 63) << 2) | ((level & 63) >> 4));
}
