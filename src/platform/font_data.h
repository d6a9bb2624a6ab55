// The fonts built into the program, generated at build time from Debian's
// font packages (see docs/fonts.md).
#pragma once

#include <cstdint>

#include "platform/hershey.h"

// Font 0: code page 437 as 8x8 bitmaps; row 0 first, bit 7 the leftmost pixel.
extern const uint8_t cp437_bitmaps[256][8];

// Fonts 1 (Triplex) and 2 (Small).
extern const hershey_font_view triplex_font_data;
extern const hershey_font_view small_font_data;
