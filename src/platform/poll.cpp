// The heartbeat of the front: every poll of the input. It runs one way,
// each part calling only the parts below it, in the front's order that
// tools/check_layers.py keeps (FRONT_UNITS):
//
//   program_calls   the system's calls that poll or wait first: delay,
//     │             restart_delay_chain, flush_display, key_pressed,
//     │             read_key, shift_flags, the mouse driver's reset, status,
//     │             press and release information (init_graph and halt call
//     │             in through them; sound asks the present and the clock)
//   poll            takes the machine's input, shows the mouse's button
//     │             changes, presents what is due, waits when idle
//   present         hands the picture to the machine at the display's pace
//     │
//   display         the frame on the display, and its picture
//     │
//   clock  keyboard  mouse_driver  screen     the devices: state that the
//     │             machine feeds (keyboard_put_char, mouse_moved, ...) and
//     │             the heartbeat reads and sets; none calls up
//   input_news      the count of the input the devices took in; key_clock,
//     │             a key's time from the display server's stamp
//     │
//   backend.h       the machine below: sdl, sim
#include "platform/poll.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/input_news.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/present.h"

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

namespace {
struct poll_record {
    int polls_since_timed_wait = 0;
    uint64_t last_news_us = 0;
    bool idle_break = false;  // the program waited for the operator
};
poll_record polls;
}  // namespace

// True when it presented.
static bool present_if_due(uint64_t now) {
    if (present_due_us() > now) return false;
    present_now();
    return true;
}

// Polled often enough since the last timed wait, and long enough (at once at
// real-time priority) since the last news, to wait for input.
static bool idle(uint64_t now) {
    if (polls.polls_since_timed_wait < idle_after_polls) return false;
    return backend_realtime_on() || now - polls.last_news_us >= idle_after_us;
}

void poll_input() {
    const uint64_t news_before = input_news_count();
    const auto news = [news_before] { return input_news_count() != news_before; };
    backend_pump();
    mouse_show_changes();
    if (polls.polls_since_timed_wait < idle_after_polls) ++polls.polls_since_timed_wait;
    uint64_t now = backend_now_us();
    if (news()) polls.last_news_us = now;
    // A program that has just drawn is busy: the time a present takes is not
    // idle time, or the next delay would leave its chain (and an animation
    // step would last a present longer).
    if (present_if_due(now)) {
        now = backend_now_us();
        polls.last_news_us = now;
    }
    if (!news() && idle(now)) {
        // The SHIFT latches end here; the mouse's holds count polls instead,
        // as a screen's pass may wait for input between two of its buttons.
        keyboard_clear_latches();
        polls.idle_break = true;
        uint64_t wait = now - polls.last_news_us >= long_idle_after_us ? long_idle_wait_us : idle_wait_us;
        if (uint64_t due = present_due_us(); due != UINT64_MAX) {
            wait = std::min(wait, due > now ? due - now : idle_wait_us);
        }
        backend_wait_input(wait);
        if (news()) polls.last_news_us = backend_now_us();
    }
}

void note_timed_wait() {
    keyboard_clear_latches();
    mouse_end_holds();
    polls.last_news_us = backend_now_us();
    polls.polls_since_timed_wait = 0;
}

void note_timed_wait_end() {
    polls.last_news_us = backend_now_us();
    polls.polls_since_timed_wait = 0;
}

void note_operator_key() { polls.idle_break = true; }

bool take_idle_break() {
    bool b = polls.idle_break;
    polls.idle_break = false;
    return b;
}

void poll_reset() { polls = {}; }
