#include "platform/poll.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input_news.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/screen.h"

// After this long without news a poll waits for input: 1 ms at a time, and
// 10 ms once the program has been idle for long. Input ends a wait at once;
// pending drawing is shown at its time. Only a loop that polls without a
// timed wait is idle: a timed loop polls a few times between its delays, and
// however late the program wakes there (a busy machine), its polls never
// wait for input nor break the delay chain. At real-time priority a poll
// waits as soon as it has seen nothing new a few times: a spinning program
// would keep the display server, which delivers the input, from running.
static constexpr int idle_after_polls = 16;
static constexpr uint64_t idle_after_us = 2000;
static constexpr uint64_t idle_wait_us = 1000;
static constexpr uint64_t long_idle_after_us = 100000;
static constexpr uint64_t long_idle_wait_us = 10000;

static int polls_since_timed_wait = 0;
static uint64_t last_news_us = 0;
static uint64_t last_present_us = 0;
static uint64_t show_at_us = 0;  // 0: at the display's pace
static bool idle_break = false;
static bool pointer_was_visible = false;
static uint64_t news_at_present = 0;  // input_news_count when the last present returned

static bool display_pending() {
    bool visible = mouse_pointer_visible();
    // Input since the last present may have moved the pointer.
    bool pointer_moved = input_news_count() != news_at_present;
    bool pending = graph.dirty || visible != pointer_was_visible || (visible && pointer_moved);
    return pending;
}

void present_now() {
    if (!graph.open) return;
    // Taken before the hand-off: the frame cannot be seen any earlier, so a
    // count from here is never short, even when the program is held up
    // after the frame is shown and before the hand-off returns.
    const uint64_t before_us = backend_now_us();
    const frame_shown shown = backend_present();
    graph.dirty = false;
    pointer_was_visible = mouse_pointer_visible();
    news_at_present = input_news_count();
    show_at_us = 0;
    last_present_us = backend_now_us();
    note_frame_presented(before_us, shown.shown_us, shown.refresh, last_present_us);
    if (backend_frames_on_refresh()) note_frame_target_refresh(backend_next_refresh_us(before_us));
}

void present_if_pending() {
    if (graph.open && display_pending()) present_now();
}

// With frames on the refresh a present is shown at the first refresh it
// can make; it is begun its lead before that refresh, so drawing made until
// then (a growing square's steps) is shown at it, and one frame goes to each
// refresh.
static uint64_t refresh_present_start_us(uint64_t now) {
    const uint64_t interval = backend_refresh_interval_us();
    const uint64_t lead = std::min(backend_present_lead_us(), interval / 2);
    uint64_t refresh = backend_next_refresh_us(now);
    if (refresh == 0) {
        // No refresh times: after the last present, which waited for its refresh.
        return std::max(now, last_present_us + interval - lead);
    }
    const uint64_t last_target = frame_target_refresh_us();
    if (last_target != 0 && refresh <= last_target) refresh = backend_next_refresh_us(last_target + interval / 2);
    // Begun late for it, a present goes at once (to that refresh or the next).
    return std::max(now, refresh - std::min(lead, refresh));
}

uint64_t present_due_us() {
    if (!graph.open || !display_pending()) return UINT64_MAX;
    if (show_at_us != 0) {
        // With a tone change: at its time (on the refresh, the first after it).
        if (backend_frames_on_refresh()) return refresh_present_start_us(std::max(backend_now_us(), show_at_us));
        return show_at_us;
    }
    if (backend_frames_on_refresh()) return refresh_present_start_us(backend_now_us());
    return last_present_us + backend_refresh_interval_us();
}

void present_at(uint64_t time_us) { show_at_us = time_us; }

// True when it presented.
static bool present_if_due(uint64_t now) {
    if (present_due_us() > now) return false;
    present_now();
    return true;
}

// Polled often enough since the last timed wait, and long enough (at once at
// real-time priority) since the last news, to wait for input.
static bool idle(uint64_t now) {
    if (polls_since_timed_wait < idle_after_polls) return false;
    return backend_realtime_on() || now - last_news_us >= idle_after_us;
}

void poll_input() {
    const uint64_t news_before = input_news_count();
    const auto news = [news_before] { return input_news_count() != news_before; };
    backend_pump();
    mouse_show_changes();
    if (polls_since_timed_wait < idle_after_polls) ++polls_since_timed_wait;
    uint64_t now = backend_now_us();
    if (news()) last_news_us = now;
    // A program that has just drawn is busy: the time a present takes is not
    // idle time, or the next delay would leave its chain (and an animation
    // step would last a present longer).
    if (present_if_due(now)) {
        now = backend_now_us();
        last_news_us = now;
    }
    if (!news() && idle(now)) {
        // The SHIFT latches end here; the mouse's holds count polls instead,
        // as a screen's pass may wait for input between two of its buttons.
        keyboard_clear_latches();
        idle_break = true;
        uint64_t wait = now - last_news_us >= long_idle_after_us ? long_idle_wait_us : idle_wait_us;
        if (uint64_t due = present_due_us(); due != UINT64_MAX) {
            wait = std::min(wait, due > now ? due - now : idle_wait_us);
        }
        backend_wait_input(wait);
        if (news()) last_news_us = backend_now_us();
    }
}

void note_timed_wait() {
    keyboard_clear_latches();
    mouse_end_holds();
    last_news_us = backend_now_us();
    polls_since_timed_wait = 0;
}

void note_timed_wait_end() {
    last_news_us = backend_now_us();
    polls_since_timed_wait = 0;
}

void note_operator_key() { idle_break = true; }

bool take_idle_break() {
    bool b = idle_break;
    idle_break = false;
    return b;
}

void poll_reset() {
    frame_record_reset();
    last_news_us = 0;
    last_present_us = 0;
    show_at_us = 0;
    idle_break = false;
    polls_since_timed_wait = 0;
    pointer_was_visible = false;
    news_at_present = 0;
}
