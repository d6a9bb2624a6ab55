// Input of the real machine: SDL's keyboard and mouse events, handed to the
// front's key buffer, SHIFT flags and mouse driver.
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/key_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "base/cp437.h"
#include "platform/sdl/sdl_machine.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <sys/poll.h>  // <poll.h> would find the front's poll.h

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Keys that put a plain character into the buffer.
uint8_t plain_key(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    default: return 0;
    }
}

// Keys that put 0 and a scan code into the buffer. The keypad's digits act
// as these keys while Num Lock is off.
uint8_t extended_key(SDL_Scancode scancode, bool num_lock) {
    switch (scancode) {
    case SDL_SCANCODE_UP: return scan_up;
    case SDL_SCANCODE_DOWN: return scan_down;
    case SDL_SCANCODE_LEFT: return scan_left;
    case SDL_SCANCODE_RIGHT: return scan_right;
    case SDL_SCANCODE_DELETE: return scan_delete;
    case SDL_SCANCODE_HOME: return scan_home;
    case SDL_SCANCODE_END: return scan_end;
    case SDL_SCANCODE_PAGEUP: return scan_pgup;
    case SDL_SCANCODE_PAGEDOWN: return scan_pgdn;
    case SDL_SCANCODE_INSERT: return scan_insert;
    default: break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(scan_f1 + (scancode - SDL_SCANCODE_F1));
    if (num_lock) return 0;
    switch (scancode) {
    case SDL_SCANCODE_KP_8: return scan_up;
    case SDL_SCANCODE_KP_2: return scan_down;
    case SDL_SCANCODE_KP_4: return scan_left;
    case SDL_SCANCODE_KP_6: return scan_right;
    case SDL_SCANCODE_KP_7: return scan_home;
    case SDL_SCANCODE_KP_1: return scan_end;
    case SDL_SCANCODE_KP_9: return scan_pgup;
    case SDL_SCANCODE_KP_3: return scan_pgdn;
    case SDL_SCANCODE_KP_0: return scan_insert;
    case SDL_SCANCODE_KP_PERIOD: return scan_delete;
    default: return 0;
    }
}

// The X server's time stamp of the key event that SDL turns into its next
// key event: SDL hands every X event over as a window-system event just
// before what it makes of it. Any other X event forgets it, so a key event
// SDL makes up itself (keys found down when the window gets the focus)
// takes no stamp of another.
struct key_stamp_record {
    bool pending = false;
    bool press = false;
    uint32_t server_ms = 0;
};
key_stamp_record key_stamp;

void window_system_event(const SDL_SysWMmsg* message) {
    key_stamp.pending = false;
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message->msg.x11.event;
    if (x.type != KeyPress && x.type != KeyRelease) return;
    key_stamp.pending = true;
    key_stamp.press = x.type == KeyPress;
    key_stamp.server_ms = static_cast<uint32_t>(x.xkey.time);
}

// A press's time from its stamp, when the server's clock agrees; 0: timed
// now, as it is taken in.
uint64_t stamped_us(bool down) {
    const bool pending = key_stamp.pending && key_stamp.press == down;
    key_stamp.pending = false;
    if (!pending) return 0;
    const uint64_t epoch = sdl_clock_epoch_us();
    return key_time_from_stamp_us(key_stamp.server_ms, backend_now_us() + epoch, epoch);
}

void key_event(const SDL_KeyboardEvent& key, bool down) {
    const uint64_t stamped = stamped_us(down);
    const SDL_Scancode scancode = key.keysym.scancode;
    if (scancode == SDL_SCANCODE_LSHIFT || scancode == SDL_SCANCODE_RSHIFT) {
        if (key.repeat) return;
        keyboard_set_shift(scancode == SDL_SCANCODE_LSHIFT ? left_shift_flag : right_shift_flag, down, stamped);
        return;
    }
    if (!down) return;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
        if (!key.repeat) sdl_toggle_full_screen();
        return;
    }
    if (const uint8_t c = plain_key(scancode)) {
        keyboard_put_char(c);
        return;
    }
    if (const uint8_t scan = extended_key(scancode, (key.keysym.mod & KMOD_NUM) != 0)) keyboard_put_extended(scan);
    // Printable characters come as text input.
}

// A point of the window to the program pixel under it; points on the black
// border around the picture give the nearest pixel on its edge.
void mouse_position(int window_x, int window_y) {
    int x = 0, y = 0;
    sdl_window_to_picture(window_x, window_y, x, y);
    mouse_moved(x, y);
}

uint16_t button_bit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return mouse_left_button;
    case SDL_BUTTON_RIGHT: return mouse_right_button;
    case SDL_BUTTON_MIDDLE: return mouse_middle_button;
    default: return 0;
    }
}

}  // namespace

void sdl_take_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_TEXTINPUT:
        for (const char c : utf8_to_cp437(event.text.text)) keyboard_put_char(static_cast<uint8_t>(c));
        break;
    case SDL_SYSWMEVENT:
        window_system_event(event.syswm.msg);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key_event(event.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        mouse_position(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouse_position(event.button.x, event.button.y);
        if (const uint16_t bit = button_bit(event.button.button))
            mouse_button(bit, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_WINDOWEVENT:
        // A window that was covered, resized or switched between full
        // screen and window shows the frame again at once.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sdl_place_picture();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            backend_present(current_picture());
        break;
    case SDL_QUIT:
        // While graphics is open the program ends only through its own
        // exit question.
        break;
    default:
        break;
    }
}

bool sdl_take_queued_events() {
    bool any = false;
    SDL_Event events[32];
    for (;;) {
        const int n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (n <= 0) break;
        any = true;
        for (int i = 0; i < n; ++i) sdl_take_event(events[i]);
    }
    return any;
}

namespace {
constexpr int64_t no_answer_us = INT64_MAX;
bool x11_window();
}  // namespace

// The server's clock is checked when the window opens and every minute
// after (key_clock.h); a server that does not answer times no keys.
void sdl_check_key_clock() {
    if (!x11_window() || !key_clock_check_due(backend_now_us())) return;
    int64_t off_us = no_answer_us;
    if (!sdl_x11_check_key_clock(off_us)) off_us = no_answer_us;
    key_clock_note_check(off_us, backend_now_us());
}

bool backend_pump() {
    if (!sdl_display_is_open()) return false;
    sdl_check_key_clock();
    SDL_PumpEvents();
    return sdl_take_queued_events();
}

void sdl_events_window_opened() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    key_stamp = {};
    key_clock_reset();
    sdl_check_key_clock();
}

key_clock_state backend_key_clock_state() {
    key_clock_state k;
    if (sdl_display_is_open()) {
        if (!x11_window()) return k;
        sdl_check_key_clock();
        k.stamps = k.checked = true;
        k.off_us = key_clock_off_us();
        k.server = key_clock_agrees();
        return k;
    }
    // Without a window: what opening one would give, asked of the server
    // that SDL would use.
    const bool was_open = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!was_open && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return k;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        k.stamps = k.checked = true;
        if (!sdl_x11_check_key_clock(k.off_us)) k.off_us = no_answer_us;
        k.server = key_clock_within(k.off_us);
    }
    if (!was_open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return k;
}

namespace {

// XEventsQueued of the X library that SDL has loaded.
using events_queued_function = int (*)(Display*, int);
events_queued_function x11_events_queued() {
    static const events_queued_function function = [] {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return x11 ? reinterpret_cast<events_queued_function>(dlsym(x11, "XEventsQueued")) : nullptr;
    }();
    return function;
}

// The X server connection of the open window, or null on another video
// driver; looked up once per window.
bool x11_looked_up = false;
Display* x11_connection = nullptr;

Display* x11_display() {
    if (!x11_looked_up) {
        x11_looked_up = true;
        x11_connection = nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (sdl_window() && SDL_GetWindowWMInfo(sdl_window(), &info) && info.subsystem == SDL_SYSWM_X11)
            x11_connection = info.info.x11.display;
    }
    return x11_connection;
}

}  // namespace

void sdl_events_window_closed() {
    x11_looked_up = false;
    x11_connection = nullptr;
}

namespace {
bool x11_window() { return x11_display() != nullptr; }
}  // namespace

namespace {

// Under X11 a wait for input is one poll of the server connection, to the
// microsecond: SDL_WaitEventTimeout would read the connection several times
// per call (a few percent of a core at one wait per millisecond) and counts
// only whole milliseconds. What came is taken in. False on other drivers.
bool x11_wait_input(uint64_t timeout_us) {
    Display* display = x11_display();
    if (!display) return false;
    // Events already read from the connection (while a present waited for
    // a reply, say) wait in the X library, not on the connection.
    const events_queued_function events_queued = x11_events_queued();
    const int queued = events_queued ? events_queued(display, QueuedAfterReading) : QLength(display);
    if (queued == 0) {
        sdl_fine_timer_slack();
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const timespec timeout{static_cast<time_t>(timeout_us / 1000000), static_cast<long>(timeout_us % 1000000) * 1000};
        if (ppoll(&connection, 1, &timeout, nullptr) == 0) {
            sdl_take_queued_events();
            return true;
        }
    }
    backend_pump();
    return true;
}

}  // namespace

void sdl_sleep_or_take_input_until_us(uint64_t wake_us) {
    const uint64_t now = backend_now_us();
    if (wake_us <= now) return;
    if (!sdl_display_is_open() || !x11_wait_input(wake_us - now)) sdl_sleep_until_us(wake_us);
}

// Other drivers than X11 use SDL's wait.
void backend_wait_input(uint64_t timeout_us) {
    if (!sdl_display_is_open()) {
        sdl_sleep_until_us(backend_now_us() + timeout_us);
        return;
    }
    if (x11_wait_input(timeout_us)) return;
    const int timeout_ms = static_cast<int>(std::clamp<uint64_t>(timeout_us / 1000, 1, 1000000));
    // The wait asks the system for events itself.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) == 1) {
        sdl_take_event(event);
        sdl_take_queued_events();
    }
}
