// The frame on the display: when it was shown, and the picture of the
// framebuffer through the palette with the pointer on top. Every poll of the
// input presents pending drawing at the display's pace (present.cpp);
// flush_display (program_calls.h) presents it now.
#pragma once

#include <cstdint>

#include "platform/picture.h"

// The frame now on the display. Its onset is when the display reported it
// shown (the flip or copy), or where the display reports no time, the time
// taken just before it was handed over: never later than the moment it could
// be seen, however long the program was held up during the hand-off.
// Until a frame has been presented, both are 0. With frames on the
// refresh, asking for the onset waits until the display has shown the frame.
uint64_t frame_onset_us();
// When its hand-off to the display returned.
uint64_t frame_handed_over_us();
// The front's present records the frame (present.cpp); reset at start.
void note_frame_presented(uint64_t before_us, uint64_t shown_us, uint64_t refresh, uint64_t returned_us);
// The time of the refresh that the last present was meant for; 0 when it
// went at once.
uint64_t frame_target_refresh_us();
void note_frame_target_refresh(uint64_t refresh_us);
void frame_record_reset();

// The picture a present hands to the display: the framebuffer, each palette
// entry's colour, and the mouse pointer. A machine that shows it again on
// its own (a window uncovered or resized) asks for it here.
picture current_picture();
// The current picture as the display shows it (compose_frame of picture.h):
// 640x480 pixels of 0x00RRGGBB, with the pointer on top when it is visible.
void compose_frame(uint32_t* out, bool with_pointer);
// 6-bit colour level to 8 bits.
constexpr uint8_t level_to_8bit(int level) {
    return static_cast<uint8_t>(((level & 63) << 2) | ((level & 63) >> 4));
}
