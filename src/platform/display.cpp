// Showing the frame: palette conversion and the mouse pointer on top.
#include "platform/display.h"

#include "platform/backend.h"
#include "platform/mouse_driver.h"
#include "platform/screen.h"

namespace {
struct shown_frame {
    uint64_t before_us = 0;
    uint64_t onset_us = 0;
    uint64_t handed_over_us = 0;
    uint64_t refresh = 0;
    uint64_t target_refresh_us = 0;
    bool reported = false;
    bool report_pending = false;  // on the refresh: asked for when needed
};
shown_frame last_frame;

// A reported time before the hand-off began, or long after it (a display
// clock other than ours), is no time of this frame.
void take_report(const frame_shown& shown) {
    const bool reported = shown.shown_us != 0 && shown.shown_us >= last_frame.before_us &&
                          shown.shown_us <= last_frame.before_us + 1000000;
    last_frame.onset_us = reported ? shown.shown_us : last_frame.before_us;
    last_frame.refresh = reported ? shown.refresh : 0;
    last_frame.reported = reported;
}
}  // namespace

void note_frame_presented(uint64_t before_us, uint64_t shown_us, uint64_t refresh, uint64_t returned_us) {
    last_frame = {};
    last_frame.before_us = before_us;
    last_frame.handed_over_us = returned_us;
    take_report({shown_us, refresh});
    last_frame.report_pending = shown_us == 0 && backend_frames_on_refresh();
}

void note_frame_target_refresh(uint64_t refresh_us) { last_frame.target_refresh_us = refresh_us; }
uint64_t frame_target_refresh_us() { return last_frame.target_refresh_us; }

void frame_record_reset() { last_frame = {}; }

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
uint64_t frame_refresh_count() {
    settle_report();
    return last_frame.refresh;
}
bool frame_onset_reported() {
    settle_report();
    return last_frame.reported;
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

void palette_rgb(uint32_t (&entry_rgb)[16]) {
    for (int e = 0; e < 16; ++e) {
        const uint8_t* r = graph.registers[graph.entry_register[e]];
        entry_rgb[e] = (uint32_t(level_to_8bit(r[0])) << 16) | (uint32_t(level_to_8bit(r[1])) << 8) |
                       level_to_8bit(r[2]);
    }
}

static constexpr int pointer_rows_count = int(sizeof pointer_shape / sizeof pointer_shape[0]);

bool pointer_rows(int& top, int& end) {
    if (!mouse_pointer_visible()) return false;
    top = mouse_pointer_y();
    end = top + pointer_rows_count < screen_height ? top + pointer_rows_count : screen_height;
    return true;
}

void compose_rows(uint32_t* out, size_t pitch_pixels, int first_row, int end_row, bool with_pointer) {
    uint32_t entry_rgb[16];
    palette_rgb(entry_rgb);
    for (int y = first_row; y < end_row; ++y) {
        const uint8_t* row = graph.pixels[y];
        uint32_t* o = out + size_t(y - first_row) * pitch_pixels;
        for (int x = 0; x < screen_width; ++x) o[x] = entry_rgb[row[x] & 15];
    }
    if (!with_pointer || !mouse_pointer_visible()) return;
    int px = mouse_pointer_x(), py = mouse_pointer_y();
    for (int r = 0; r < pointer_rows_count; ++r) {
        int y = py + r;
        if (y < first_row || y >= end_row) continue;
        uint32_t* o = out + size_t(y - first_row) * pitch_pixels;
        for (int c = 0; pointer_shape[r][c] != 0; ++c) {
            int x = px + c;
            if (x >= screen_width) continue;
            char p = pointer_shape[r][c];
            if (p == 'X') o[x] = 0x000000;
            else if (p == 'o') o[x] = 0xFFFFFF;
        }
    }
}

void compose_frame(uint32_t* out, bool with_pointer) { compose_rows(out, screen_width, 0, screen_height, with_pointer); }
