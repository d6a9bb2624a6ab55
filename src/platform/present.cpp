#include "platform/present.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input_news.h"
#include "platform/mouse_driver.h"
#include "platform/screen.h"

namespace {
struct pace_record {
    uint64_t last_present_us = 0;
    uint64_t show_at_us = 0;  // 0: at the display's pace
    bool pointer_was_visible = false;
    uint64_t news_at_present = 0;  // input_news_count when the last present returned
};
pace_record pace;

bool display_pending() {
    bool visible = mouse_pointer_visible();
    // Input since the last present may have moved the pointer.
    bool pointer_moved = input_news_count() != pace.news_at_present;
    bool pending = graph.dirty || visible != pace.pointer_was_visible || (visible && pointer_moved);
    return pending;
}

// With frames on the refresh a present is shown at the first refresh it
// can make; it is begun its lead before that refresh, so drawing made until
// then (a growing square's steps) is shown at it, and one frame goes to each
// refresh.
uint64_t refresh_present_start_us(uint64_t now) {
    const uint64_t interval = backend_refresh_interval_us();
    const uint64_t lead = std::min(backend_present_lead_us(), interval / 2);
    uint64_t refresh = backend_next_refresh_us(now);
    if (refresh == 0) {
        // No refresh times: after the last present, which waited for its refresh.
        return std::max(now, pace.last_present_us + interval - lead);
    }
    const uint64_t last_target = frame_target_refresh_us();
    if (last_target != 0 && refresh <= last_target) refresh = backend_next_refresh_us(last_target + interval / 2);
    // Begun late for it, a present goes at once (to that refresh or the next).
    return std::max(now, refresh - std::min(lead, refresh));
}
}  // namespace

void present_now() {
    if (!graph.open) return;
    // Taken before the hand-off: the frame cannot be seen any earlier, so a
    // count from here is never short, even when the program is held up
    // after the frame is shown and before the hand-off returns.
    const uint64_t before_us = backend_now_us();
    const frame_shown shown = backend_present(current_picture());
    graph.dirty = false;
    pace.pointer_was_visible = mouse_pointer_visible();
    pace.news_at_present = input_news_count();
    pace.show_at_us = 0;
    pace.last_present_us = backend_now_us();
    note_frame_presented(before_us, shown.shown_us, shown.refresh, pace.last_present_us);
    if (backend_frames_on_refresh()) note_frame_target_refresh(backend_next_refresh_us(before_us));
}

void present_if_pending() {
    if (graph.open && display_pending()) present_now();
}

uint64_t present_due_us() {
    if (!graph.open || !display_pending()) return UINT64_MAX;
    if (pace.show_at_us != 0) {
        // With a tone change: at its time (on the refresh, the first after it).
        if (backend_frames_on_refresh()) return refresh_present_start_us(std::max(backend_now_us(), pace.show_at_us));
        return pace.show_at_us;
    }
    if (backend_frames_on_refresh()) return refresh_present_start_us(backend_now_us());
    return pace.last_present_us + backend_refresh_interval_us();
}

void present_at(uint64_t time_us) { pace.show_at_us = time_us; }

void present_reset() { pace = {}; }
