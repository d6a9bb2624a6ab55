// The frame on the display, and the picture of the framebuffer and the
// pointer that a present hands over.
#include "platform/display.h"

#include "platform/backend.h"
#include "platform/mouse_driver.h"
#include "platform/screen.h"

namespace {
struct shown_frame {
    uint64_t before_us = 0;
    uint64_t onset_us = 0;
    uint64_t handed_over_us = 0;
    uint64_t target_refresh_us = 0;
    bool report_pending = false;  // a report that comes later: asked for when needed
};
shown_frame last_frame;

// A reported time before the hand-off began, or long after it (a display
// clock other than ours), is no time of this frame.
void take_report(const frame_shown& shown) {
    const bool reported = shown.shown_us != 0 && shown.shown_us >= last_frame.before_us &&
                          shown.shown_us <= last_frame.before_us + 1000000;
    last_frame.onset_us = reported ? shown.shown_us : last_frame.before_us;
}
}  // namespace

void note_frame_presented(uint64_t before_us, uint64_t shown_us, uint64_t refresh, uint64_t returned_us) {
    last_frame = {};
    last_frame.before_us = before_us;
    last_frame.handed_over_us = returned_us;
    take_report({shown_us, refresh});
    last_frame.report_pending = shown_us == 0 && backend_frames_reported_later();
}

void note_frame_target_refresh(uint64_t refresh_us) { last_frame.target_refresh_us = refresh_us; }
uint64_t frame_target_refresh_us() { return last_frame.target_refresh_us; }

void frame_record_reset() { last_frame = {}; }

// Called by the getters whose answer depends on the display's report. The flag is cleared before
// asking, so the backend is asked at most once for a frame and later getters reuse the answer.
static void settle_report() {
    if (!last_frame.report_pending) return;
    last_frame.report_pending = false;
    take_report(backend_frame_shown());
}

uint64_t frame_onset_us() {
    settle_report();
    return last_frame.onset_us;
}
uint64_t frame_handed_over_us() { return last_frame.handed_over_us; }

// The colours of the 16 palette entries as the display shows them.
static void palette_rgb(uint32_t (&entry_rgb)[16]) {
    for (int e = 0; e < 16; ++e) {
        const auto& r = graph.registers[graph.entry_register[e]];
        entry_rgb[e] = (uint32_t(level_to_8bit(r[0])) << 16) | (uint32_t(level_to_8bit(r[1])) << 8) |
                       level_to_8bit(r[2]);
    }
}

picture current_picture() {
    picture p;
    p.pixels = graph.pixels;
    palette_rgb(p.entry_rgb);
    p.pointer_visible = mouse_pointer_visible();
    p.pointer_x = mouse_pointer_x();
    p.pointer_y = mouse_pointer_y();
    return p;
}

void compose_frame(uint32_t* out, bool with_pointer) { compose_frame(current_picture(), out, with_pointer); }
