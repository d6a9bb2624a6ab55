// The X server's clock against the program's, for the keys' time stamps
// (key_clock.h): a round trip on a connection of its own, which changes a
// property of a window of its own (never mapped) and takes the server's
// time stamp of the PropertyNotify that follows, between two readings of
// CLOCK_MONOTONIC. The tightest of a few round trips decides, so a round
// trip held up on a busy machine does not.
#include "platform/key_clock.h"
#include "platform/sdl/sdl_machine.h"

#include <poll.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

uint64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

struct stamp_link {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
};

bool open_link(stamp_link& link) {
    link.connection = xcb_connect(nullptr, nullptr);
    if (!link.connection || xcb_connection_has_error(link.connection)) return false;
    const xcb_setup_t* setup = xcb_get_setup(link.connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen) return false;
    link.window = xcb_generate_id(link.connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_void_cookie_t made = xcb_create_window_checked(link.connection, 0, link.window, screen->root, 0, 0, 1, 1, 0,
                                                       XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                                       XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(link.connection, made)) {
        std::free(error);
        return false;
    }
    return true;
}

void close_link(stamp_link& link) {
    if (link.connection) xcb_disconnect(link.connection);
    link = {};
}

// One round trip: false when the server did not answer within a second.
bool round_trip(stamp_link& link, uint64_t& before_us, uint64_t& after_us, uint32_t& stamp_ms) {
    before_us = monotonic_us();
    xcb_change_property(link.connection, XCB_PROP_MODE_APPEND, link.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    if (xcb_flush(link.connection) <= 0) return false;
    const uint64_t until = before_us + 1000000;
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(link.connection)) {
            const bool notify = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (notify) stamp_ms = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            std::free(e);
            if (notify) {
                after_us = monotonic_us();
                return true;
            }
        }
        const uint64_t now = monotonic_us();
        if (now >= until || xcb_connection_has_error(link.connection)) return false;
        pollfd p{xcb_get_file_descriptor(link.connection), POLLIN, 0};
        if (poll(&p, 1, static_cast<int>((until - now + 999) / 1000)) < 0) return false;
    }
}

}  // namespace

bool sdl_x11_check_key_clock(int64_t& off_us) {
    stamp_link link;
    bool any = false;
    uint64_t tightest = UINT64_MAX;
    if (open_link(link)) {
        for (int i = 0; i < 3; ++i) {
            uint64_t before = 0, after = 0;
            uint32_t stamp = 0;
            if (!round_trip(link, before, after, stamp)) break;
            if (after - before < tightest) {
                tightest = after - before;
                off_us = server_stamp_off_us(stamp, before, after);
                any = true;
            }
        }
    }
    close_link(link);
    return any;
}
