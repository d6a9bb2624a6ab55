// Frames on the refresh through the X server's Present (PPTB_VSYNC=on, on a
// virtual X server: tools/with_xvfb.sh) when the link to it fails under an
// open window: the server refuses a present (xcb_present_pixmap wrapped at
// link time to name no pixmap), or waiting on the link fails (poll wrapped).
// The frame then has no flip time, the next one is shown without Present,
// and the station state says there are no flip times, as on a server
// without Present.
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/machine_state.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>
#include <xcb/present.h>

#include <cstdio>

namespace {
bool refusing_present = false;
bool failing_poll = false;
int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

// Opens the window on the refresh, shows a frame through Present, then
// shows two more with `fault` on while the first of them is waited for.
void run(const char* what, bool& fault) {
    std::printf("-- %s\n", what);
    expect(backend_open_display(), "the window opens");
    const display_state before = machine_display();
    expect(before.on_refresh && before.flip_times, "frames go on the refresh with flip times (Present)");
    backend_present(current_picture());
    expect(backend_frame_shown().shown_us != 0, "a frame through Present has its flip time");
    fault = true;
    backend_present(current_picture());
    const frame_shown refused = backend_frame_shown();
    fault = false;
    expect(refused.shown_us == 0, "the frame of the failure has no flip time");
    backend_present(current_picture());
    backend_frame_shown();
    const display_state after = machine_display();
    expect(!after.flip_times, "the next frame goes without Present: no flip times in the station state");
    backend_close_display();
}
}  // namespace

extern "C" xcb_void_cookie_t __real_xcb_present_pixmap(
    xcb_connection_t* c, xcb_window_t window, xcb_pixmap_t pixmap, uint32_t serial, xcb_xfixes_region_t valid,
    xcb_xfixes_region_t update, int16_t x_off, int16_t y_off, xcb_randr_crtc_t target_crtc,
    xcb_sync_fence_t wait_fence, xcb_sync_fence_t idle_fence, uint32_t options, uint64_t target_msc,
    uint64_t divisor, uint64_t remainder, uint32_t notifies_len, const xcb_present_notify_t* notifies);
extern "C" xcb_void_cookie_t __wrap_xcb_present_pixmap(
    xcb_connection_t* c, xcb_window_t window, xcb_pixmap_t pixmap, uint32_t serial, xcb_xfixes_region_t valid,
    xcb_xfixes_region_t update, int16_t x_off, int16_t y_off, xcb_randr_crtc_t target_crtc,
    xcb_sync_fence_t wait_fence, xcb_sync_fence_t idle_fence, uint32_t options, uint64_t target_msc,
    uint64_t divisor, uint64_t remainder, uint32_t notifies_len, const xcb_present_notify_t* notifies) {
    return __real_xcb_present_pixmap(c, window, refusing_present ? XCB_NONE : pixmap, serial, valid, update, x_off,
                                     y_off, target_crtc, wait_fence, idle_fence, options, target_msc, divisor,
                                     remainder, notifies_len, notifies);
}

extern "C" int __real_poll(pollfd* fds, nfds_t n, int timeout);
extern "C" int __wrap_poll(pollfd* fds, nfds_t n, int timeout) {
    if (failing_poll) {
        errno = ENOMEM;
        return -1;
    }
    return __real_poll(fds, n, timeout);
}

// Each case in a process of its own, which opens its window once, as the
// program does (a second window of one process is not what is tested, and
// the X server of a loaded machine may refuse it).
int in_child(const char* what, bool& fault) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        run(what, fault);
        std::fflush(stdout);
        ::_exit(failures == 0 ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

int main() {
    const int refused = in_child("the server refuses a present", refusing_present);
    const int polled = in_child("waiting on the link fails", failing_poll);
    return refused + polled == 0 ? 0 : 1;
}
