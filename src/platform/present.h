// Presenting the frame: pending drawing, palette and pointer changes handed
// to the display at its pace, or at the time set for them. Internal to the
// front: the poll and the program's waits call it.
#pragma once

#include <cstdint>

// Presents now, whatever the pace.
void present_now();
// Presents now if any drawing, palette change or pointer change is pending.
void present_if_pending();
// When pending drawing is next due to be shown at the display's pace (now or
// earlier when it is already due); UINT64_MAX when nothing is pending.
uint64_t present_due_us();
// Drawing pending now or made until then is shown at time_us (when a tone
// change drawn with it is heard) instead of at the display's pace;
// flush_display still presents at once.
void present_at(uint64_t time_us);
void present_reset();
