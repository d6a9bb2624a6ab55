// Frames through the X server's Present extension, at once or (PPTB_VSYNC=on)
// on the refresh. The picture goes into a pixmap of the window's size (one
// of two on the refresh), which is presented at once or at the next refresh;
// the server's completion event says when it was shown (its time on the monotonic clock,
// and the refresh counter; the server's clock is CLOCK_MONOTONIC, whose
// start the program's own clock moves). The present does not wait for it: a
// count asks for it. A connection of its own keeps these events away from SDL's.
//
// The link fails when its connection breaks, when waiting on it fails, or
// when the server refuses one of its requests: the requests made once are
// checked at once; the errors of those of every frame come, without a round
// trip, into the connection's own event queue, where nothing else comes.
// A failed link shows no more frames and reports none; the display then
// goes on without Present, as where the server has none.
#include "platform/sdl/sdl_machine.h"

#include <SDL_syswm.h>
#include <errno.h>
#include <poll.h>
#include <time.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct pixmap_slot {
    xcb_pixmap_t id = 0;
    bool idle = true;
};

struct present_link {
    xcb_connection_t* connection = nullptr;
    xcb_special_event_t* events = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    uint8_t depth = 24;
    int width = 0, height = 0;
    pixmap_slot pixmaps[2];
    int next = 0;
    uint32_t serial = 0;
    uint64_t interval_us = 0;
    // The last refresh the server told of (a completion), for predicting
    // the next ones.
    uint64_t known_ust = 0, known_msc = 0;
    // The last present and its report.
    uint32_t presented = 0;
    bool reported = false;
    uint64_t shown_ust = 0, shown_msc = 0;
    bool failed = false;
};
present_link link;

// Whether the link has failed; takes the errors that have come.
bool link_failed() {
    if (link.failed) return true;
    if (xcb_connection_has_error(link.connection)) return link.failed = true;
    while (xcb_generic_event_t* e = xcb_poll_for_event(link.connection)) {
        if (e->response_type == 0) link.failed = true;  // an error
        std::free(e);
    }
    return link.failed;
}

// A request made once, checked: false (and the link failed) when refused.
bool accepted(xcb_void_cookie_t cookie) {
    if (xcb_generic_error_t* error = xcb_request_check(link.connection, cookie)) {
        std::free(error);
        link.failed = true;
    }
    return !link.failed;
}

uint64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// The next Present event of the link within the time left; null when none
// (or when the link has failed).
xcb_present_generic_event_t* next_event(uint64_t until_us) {
    for (;;) {
        if (link_failed()) return nullptr;
        if (xcb_generic_event_t* e = xcb_poll_for_special_event(link.connection, link.events))
            return reinterpret_cast<xcb_present_generic_event_t*>(e);
        const uint64_t now = monotonic_us();
        if (now >= until_us) return nullptr;
        pollfd p{xcb_get_file_descriptor(link.connection), POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>((until_us - now + 999) / 1000));
        if ((ready < 0 && errno != EINTR) || (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))) {
            link.failed = true;
            return nullptr;
        }
    }
}

// Takes one event: an idle pixmap is noted; true for the completion of
// `serial` (a present or a refresh notice), with its time and refresh.
bool take_event(xcb_present_generic_event_t* e, uint32_t serial, uint64_t& ust, uint64_t& msc) {
    bool done = false;
    if (e->evtype == XCB_PRESENT_EVENT_IDLE_NOTIFY) {
        const auto* idle = reinterpret_cast<xcb_present_idle_notify_event_t*>(e);
        for (auto& p : link.pixmaps)
            if (p.id == idle->pixmap) p.idle = true;
    } else if (e->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
        const auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(e);
        if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP && complete->msc >= link.known_msc) {
            link.known_ust = complete->ust;
            link.known_msc = complete->msc;
        }
        if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP && complete->serial == link.presented) {
            link.reported = true;
            link.shown_ust = complete->ust;
            link.shown_msc = complete->msc;
        }
        if (complete->serial == serial) {
            ust = complete->ust;
            msc = complete->msc;
            done = true;
        }
    }
    std::free(e);
    return done;
}

// Waits for the completion of `serial`; false when none came in time.
bool wait_complete(uint32_t serial, uint64_t timeout_us, uint64_t& ust, uint64_t& msc) {
    const uint64_t until = monotonic_us() + timeout_us;
    while (xcb_present_generic_event_t* e = next_event(until))
        if (take_event(e, serial, ust, msc)) return true;
    return false;
}

// Waits until the server no longer uses the pixmap (it may be on the
// screen after a flip until the next one).
void wait_idle(const pixmap_slot& slot, uint64_t timeout_us) {
    const uint64_t until = monotonic_us() + timeout_us;
    uint64_t ust = 0, msc = 0;
    while (!slot.idle) {
        xcb_present_generic_event_t* e = next_event(until);
        if (!e) return;
        take_event(e, 0, ust, msc);
    }
}

// The time and number of refresh `target` (0: the current count, at once).
bool refresh_time(uint64_t target, uint64_t& ust, uint64_t& msc) {
    xcb_present_notify_msc(link.connection, link.window, ++link.serial, target, 0, 0);
    xcb_flush(link.connection);
    return wait_complete(link.serial, 1000000, ust, msc);
}

// The refresh interval, from the times of a few refreshes in a row; 0 when
// the server gives none.
uint64_t measure_interval_us() {
    constexpr uint64_t refreshes = 12;
    uint64_t ust = 0, msc = 0, first_ust = 0, first_msc = 0, last_ust = 0, last_msc = 0;
    // The count now (its time is now, not a refresh's), then whole refreshes.
    if (!refresh_time(0, ust, msc)) return 0;
    if (!refresh_time(msc + 1, first_ust, first_msc)) return 0;
    if (!refresh_time(first_msc + refreshes, last_ust, last_msc)) return 0;
    if (last_msc <= first_msc || last_ust <= first_ust) return 0;
    link.known_ust = last_ust;
    link.known_msc = last_msc;
    return (last_ust - first_ust) / (last_msc - first_msc);
}

void free_pixmaps() {
    for (auto& p : link.pixmaps) {
        if (p.id) xcb_free_pixmap(link.connection, p.id);
        p = {};
    }
    link.width = link.height = 0;
}

bool open_link(xcb_window_t window) {
    link.connection = xcb_connect(nullptr, nullptr);
    if (!link.connection || xcb_connection_has_error(link.connection)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(link.connection, &xcb_present_id);
    if (!ext || !ext->present) return false;
    xcb_present_query_version_reply_t* version =
        xcb_present_query_version_reply(link.connection, xcb_present_query_version(link.connection, 1, 0), nullptr);
    if (!version) return false;
    std::free(version);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(link.connection, xcb_get_geometry(link.connection, window), nullptr);
    if (!geometry) return false;
    link.depth = geometry->depth;
    std::free(geometry);
    link.window = window;
    const uint32_t eid = xcb_generate_id(link.connection);
    link.events = xcb_register_for_special_xge(link.connection, &xcb_present_id, eid, nullptr);
    if (!link.events) return false;
    if (!accepted(xcb_present_select_input_checked(link.connection, eid, window,
                                                   XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY |
                                                       XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY)))
        return false;
    link.gc = xcb_generate_id(link.connection);
    if (!accepted(xcb_create_gc_checked(link.connection, link.gc, window, 0, nullptr))) return false;
    link.interval_us = measure_interval_us();
    return link.interval_us > 0;
}

void close_link() {
    if (link.connection) {
        free_pixmaps();
        if (link.events) xcb_unregister_for_special_event(link.connection, link.events);
        xcb_disconnect(link.connection);
    }
    link = {};
}

// Pixmaps of the window's size; made anew when it changes. False when the
// server refuses them.
bool size_pixmaps(int width, int height) {
    if (width == link.width && height == link.height) return true;
    free_pixmaps();
    for (auto& p : link.pixmaps) {
        p.id = xcb_generate_id(link.connection);
        if (!accepted(xcb_create_pixmap_checked(link.connection, link.depth, p.id, link.window,
                                                static_cast<uint16_t>(width), static_cast<uint16_t>(height))))
            return false;
    }
    link.width = width;
    link.height = height;
    return true;
}

// Rows top.. of the pixmap from `height` rows of pixels.
void put_rows(xcb_pixmap_t pixmap, const uint32_t* pixels, int width, int height, int top) {
    const uint32_t max_bytes = xcb_get_maximum_request_length(link.connection) * 4u - 64u;
    const int rows_per_request = std::max(1, static_cast<int>(max_bytes / (uint32_t(width) * 4u)));
    for (int y = 0; y < height; y += rows_per_request) {
        const int rows = std::min(rows_per_request, height - y);
        xcb_put_image(link.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, link.gc, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top + y), 0, link.depth,
                      uint32_t(width) * uint32_t(rows) * 4u,
                      reinterpret_cast<const uint8_t*>(pixels + static_cast<size_t>(y) * size_t(width)));
    }
}

}  // namespace

bool sdl_x11_present_open(SDL_Window* window) {
    close_link();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (open_link(static_cast<xcb_window_t>(info.info.x11.window))) return true;
    close_link();
    return false;
}

void sdl_x11_present_close() { close_link(); }

uint64_t sdl_x11_refresh_interval_us() { return link.interval_us; }

namespace {

// The pixmap for the next frame, once the server no longer uses it; frames
// at once go through one pixmap, which the server copies at once, so it
// keeps the frame before and only changed rows need to go.
pixmap_slot* slot_for(bool at_once, int width, int height) {
    if (!link.connection || link_failed()) return nullptr;
    if (!size_pixmaps(width, height)) return nullptr;
    pixmap_slot& slot = at_once ? link.pixmaps[0] : link.pixmaps[link.next];
    if (!at_once) link.next = 1 - link.next;
    wait_idle(slot, 4 * link.interval_us);
    return &slot;
}

// Presents the slot: at once (the server copies it to the window as it takes
// the request), or at the next refresh by the count (a target already
// reached would be shown at once, not on a refresh).
bool present_slot(pixmap_slot& slot, bool at_once) {
    slot.idle = false;
    link.presented = ++link.serial;
    link.reported = false;
    uint64_t target = 0;
    uint32_t options = XCB_PRESENT_OPTION_ASYNC;
    if (!at_once) {
        options = XCB_PRESENT_OPTION_NONE;
        const uint64_t now = monotonic_us();
        target = link.known_msc + 1;
        if (now > link.known_ust && link.interval_us > 0)
            target = std::max(target, link.known_msc + (now - link.known_ust) / link.interval_us + 1);
    }
    xcb_present_pixmap(link.connection, link.window, slot.id, link.presented, 0, 0, 0, 0, 0, 0, 0, options, target, 0,
                       0, 0, nullptr);
    return xcb_flush(link.connection) > 0 && !link_failed();
}

}  // namespace

bool sdl_x11_present_show(const uint32_t* pixels, int width, int height, int first_row, int end_row, bool at_once) {
    if (width <= 0 || height <= 0) return link.connection && !link_failed();
    pixmap_slot* slot = slot_for(at_once, width, height);
    if (!slot) return false;
    if (!at_once) first_row = 0, end_row = height;
    first_row = std::clamp(first_row, 0, height);
    end_row = std::clamp(end_row, first_row, height);
    put_rows(slot->id, pixels + static_cast<size_t>(first_row) * size_t(width), width, end_row - first_row, first_row);
    return present_slot(*slot, at_once);
}

bool sdl_x11_present_fill(uint32_t border_rgb, uint32_t rgb, int x, int y, int w, int h, int width, int height,
                          bool at_once) {
    if (width <= 0 || height <= 0) return link.connection && !link_failed();
    pixmap_slot* slot = slot_for(at_once, width, height);
    if (!slot) return false;
    const auto fill = [&](uint32_t colour, const xcb_rectangle_t& r) {
        xcb_change_gc(link.connection, link.gc, XCB_GC_FOREGROUND, &colour);
        xcb_poly_fill_rectangle(link.connection, slot->id, link.gc, 1, &r);
    };
    if (x > 0 || y > 0 || w < width || h < height)
        fill(border_rgb, {0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)});
    fill(rgb, {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(w), static_cast<uint16_t>(h)});
    return present_slot(*slot, at_once);
}

bool sdl_x11_frame_shown(uint64_t& shown_us, uint64_t& refresh) {
    if (!link.connection || link.presented == 0 || link_failed()) return false;
    uint64_t ust = 0, msc = 0;
    if (!link.reported && !wait_complete(link.presented, 4 * link.interval_us + 100000, ust, msc)) return false;
    const uint64_t epoch = sdl_clock_epoch_us();
    if (link.shown_ust < epoch) return false;
    shown_us = link.shown_ust - epoch;
    refresh = link.shown_msc;
    return true;
}

uint64_t sdl_x11_next_refresh_us(uint64_t after_us) {
    if (!link.connection || link.interval_us == 0 || link.known_ust == 0 || link_failed()) return 0;
    // Take the reports that have come, for the latest refresh time.
    while (xcb_generic_event_t* e = xcb_poll_for_special_event(link.connection, link.events)) {
        uint64_t ust = 0, msc = 0;
        take_event(reinterpret_cast<xcb_present_generic_event_t*>(e), 0, ust, msc);
    }
    const uint64_t epoch = sdl_clock_epoch_us();
    const uint64_t known = link.known_ust, after = after_us + epoch;
    if (known < epoch) return 0;
    if (after <= known) return known - epoch;
    return known - epoch + (after - known + link.interval_us - 1) / link.interval_us * link.interval_us;
}

int sdl_x11_measure_refresh_millihertz() {
    if (link.connection) return link.interval_us ? static_cast<int>((1000000000ull + link.interval_us / 2) / link.interval_us) : 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return 0;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_disconnect(c);
    if (!open_link(root)) {
        close_link();
        return 0;
    }
    const uint64_t interval = link.interval_us;
    close_link();
    return interval ? static_cast<int>((1000000000ull + interval / 2) / interval) : 0;
}
