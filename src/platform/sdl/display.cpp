// The screen of the real machine: one SDL window that covers the whole
// screen from the start, with or without a window manager (Alt+Enter
// switches to a 640x480 window and back), showing the 640x480 frame scaled
// by nearest neighbour: by the largest whole factor that fits, centred on
// black, or with PPTB_SCALE=fit as large as fits with its aspect kept.
// The pointer is kept on the picture while it covers the screen.
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/mouse_driver.h"
#include "platform/picture.h"
#include "platform/scaling.h"
#include "platform/sdl/sdl_machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
uint64_t refresh_interval_us = 1000000 / 60;
// Frames at once through the X server's Present (with the times it reports
// them shown) or else through SDL; with PPTB_VSYNC=on on the refresh,
// through Present (with its flip times) or else through SDL's vsync
// (without).
enum class frame_pacing { at_once, x11_at_once, x11_present, sdl_vsync };
frame_pacing pacing = frame_pacing::at_once;
uint64_t present_lead_us = 2000;
std::vector<uint32_t> scaled;  // the window's pixels for the Present path
// Frames at once: the window's pixels as the pixmap holds them (empty when
// unknown, after a fill), so only changed rows go to the server.
std::vector<uint32_t> in_pixmap;

bool through_present() { return pacing == frame_pacing::x11_at_once || pacing == frame_pacing::x11_present; }

bool vsync_asked() {
    const char* vsync = std::getenv("PPTB_VSYNC");
    return vsync != nullptr && std::strcmp(vsync, "on") == 0;
}
picture_place place;  // in the renderer's output pixels
std::vector<uint32_t> frame(static_cast<size_t>(screen_width) * screen_height);

// SDL falls back to drivers that show nothing when no display can be
// reached (with no DISPLAY it silently picks "offscreen").
bool driver_shows_something(const char* driver) {
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// SDL 2 does not list pointer devices. Under X11 and Wayland the server
// always has a core pointer; elsewhere (KMS/DRM) look for the kernel's mice.
bool pointer_present(const char* driver) {
    if (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0) return true;
    return access("/dev/input/mice", F_OK) == 0;
}

void forget_uploaded_frame();

void destroy() {
    sdl_events_window_closed();
    sdl_x11_present_close();
    pacing = frame_pacing::at_once;
    forget_uploaded_frame();
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

void set_video_hints() {
    // Ctrl-C in the terminal keeps ending the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Without any trace of a Wayland session, trying Wayland only prints an
    // error on the terminal; SDL_VIDEODRIVER, when set, still decides.
    if (!std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
}

bool fail() {
    destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

// Frames without the X server's Present: at once through SDL; on the
// refresh through SDL's vsync, without flip times, or else at once.
void pace_without_present() {
    sdl_x11_present_close();
    in_pixmap.clear();
    if (pacing == frame_pacing::x11_at_once || !vsync_asked()) {
        pacing = frame_pacing::at_once;
        return;
    }
    pacing = SDL_RenderSetVSync(renderer, 1) == 0 ? frame_pacing::sdl_vsync : frame_pacing::at_once;
}

}  // namespace

bool sdl_display_is_open() { return window != nullptr; }
SDL_Window* sdl_window() { return window; }

bool backend_open_display() {
    if (window) return true;
    set_video_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver_shows_something(driver)) return fail();

    if (!sdl_create_window()) return fail();
    // 32-bit pixels 0x00RRGGBB as compose_frame writes them; the top byte is
    // not alpha.
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                screen_height);
    if (!texture) return fail();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);

    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    refresh_interval_us = 1000000 / 60;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        refresh_interval_us = 1000000 / static_cast<uint64_t>(mode.refresh_rate);
    pacing = frame_pacing::at_once;
    in_pixmap.clear();
    if (sdl_x11_present_open(window)) {
        pacing = vsync_asked() ? frame_pacing::x11_present : frame_pacing::x11_at_once;
        if (vsync_asked()) refresh_interval_us = sdl_x11_refresh_interval_us();
    } else if (vsync_asked()) {
        pacing = frame_pacing::x11_present;
        pace_without_present();
    }

    // The front draws the pointer into the shown frame.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    sdl_events_window_opened();
    mouse_set_present(pointer_present(driver));
    sdl_audio_open();
    backend_present(current_picture());
    return true;
}

void backend_close_display() {
    if (!window) return;
    SDL_StopTextInput();
    destroy();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A present converts and uploads only the rows that differ from what the
// texture already holds (all of them after a palette change), then draws the
// texture. A frame of one colour without the pointer (a stimulus, a cleared
// screen) is drawn as a filled rectangle, with nothing to convert or upload.
namespace {

struct uploaded_frame {
    bool valid = false;
    std::vector<uint8_t> indices = std::vector<uint8_t>(static_cast<size_t>(screen_width) * screen_height);
    uint32_t entry_rgb[16] = {};
    bool pointer = false;  // the pointer's rows, as drawn into the texture
    int pointer_top = 0;
    int pointer_end = 0;
};
uploaded_frame uploaded;

void forget_uploaded_frame() { uploaded.valid = false; }

bool frame_is_one_colour(const picture& shown) {
    const uint8_t* first = shown.pixels[0];
    for (int x = 1; x < screen_width; ++x)
        if (first[x] != first[0]) return false;
    for (int y = 1; y < screen_height; ++y)
        if (std::memcmp(shown.pixels[y], first, screen_width) != 0) return false;
    return true;
}

// Whether the scaled frame covers the whole output, with no border around
// it: then a clear is the cheapest fill.
bool frame_fills_output() {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return false;
    return place.x == 0 && place.y == 0 && place.width == width && place.height == height;
}

void include_rows(int top, int end, int& first, int& last_end) {
    first = std::min(first, top);
    last_end = std::max(last_end, end);
}

// Rows first..end-1 of the frame to upload; first == end when none.
void rows_to_upload(const picture& shown, bool pointer, int pointer_top, int pointer_end, int& first, int& end) {
    if (!uploaded.valid || std::memcmp(shown.entry_rgb, uploaded.entry_rgb, sizeof shown.entry_rgb) != 0) {
        first = 0;
        end = screen_height;
        return;
    }
    first = screen_height;
    end = 0;
    for (int y = 0; y < screen_height; ++y) {
        if (std::memcmp(shown.pixels[y], &uploaded.indices[static_cast<size_t>(y) * screen_width], screen_width) != 0)
            include_rows(y, y + 1, first, end);
    }
    // The pointer, where it was and where it is (it may have moved along its
    // rows), drawn into the rows it covers.
    if (uploaded.pointer) include_rows(uploaded.pointer_top, uploaded.pointer_end, first, end);
    if (pointer) include_rows(pointer_top, pointer_end, first, end);
    if (first > end) first = end;
}

void upload_rows(const picture& shown, bool pointer, int pointer_top, int pointer_end, int first, int end) {
    if (first < end) {
        uint32_t* rows = frame.data() + static_cast<size_t>(first) * screen_width;
        compose_rows(shown, rows, screen_width, first, end, true);
        const SDL_Rect rect{0, first, screen_width, end - first};
        SDL_UpdateTexture(texture, &rect, rows, screen_width * 4);
        for (int y = first; y < end; ++y)
            std::memcpy(&uploaded.indices[static_cast<size_t>(y) * screen_width], shown.pixels[y], screen_width);
    }
    uploaded.valid = true;
    std::memcpy(uploaded.entry_rgb, shown.entry_rgb, sizeof shown.entry_rgb);
    uploaded.pointer = pointer;
    uploaded.pointer_top = pointer_top;
    uploaded.pointer_end = pointer_end;
}

}  // namespace

namespace {

// The picture scaled into the window's pixels, black around it, by nearest
// neighbour as the renderer scales it.
void scale_into_window(const picture& shown, int out_w, int out_h) {
    scaled.assign(static_cast<size_t>(out_w) * static_cast<size_t>(out_h), 0);
    compose_frame(shown, frame.data(), true);
    std::vector<int> source_x(static_cast<size_t>(std::max(place.width, 0)));
    for (int x = 0; x < place.width; ++x) source_x[static_cast<size_t>(x)] = x * screen_width / place.width;
    for (int y = 0; y < place.height; ++y) {
        const int oy = place.y + y;
        if (oy < 0 || oy >= out_h) continue;
        const uint32_t* row = frame.data() + static_cast<size_t>(y * screen_height / place.height) * screen_width;
        uint32_t* out = scaled.data() + static_cast<size_t>(oy) * static_cast<size_t>(out_w);
        for (int x = 0; x < place.width; ++x) {
            const int ox = place.x + x;
            if (ox >= 0 && ox < out_w) out[ox] = row[source_x[static_cast<size_t>(x)]];
        }
    }
}

// Rows first..end-1 of the window's pixels that differ from what the pixmap
// holds (all when it is unknown).
void changed_rows(int out_w, int out_h, int& first, int& end) {
    first = 0;
    end = out_h;
    if (in_pixmap.size() != scaled.size()) return;
    const size_t row = static_cast<size_t>(out_w);
    while (first < end && std::memcmp(&scaled[static_cast<size_t>(first) * row], &in_pixmap[static_cast<size_t>(first) * row], row * 4) == 0)
        ++first;
    while (end > first &&
           std::memcmp(&scaled[static_cast<size_t>(end - 1) * row], &in_pixmap[static_cast<size_t>(end - 1) * row], row * 4) == 0)
        --end;
}

// False when the link to Present has failed.
bool present_through_x11(const picture& shown) {
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0) return true;
    const uint64_t begun = backend_now_us();
    const bool at_once = pacing == frame_pacing::x11_at_once;
    int pointer_top = 0, pointer_end = 0;
    if (at_once && !pointer_rows(shown, pointer_top, pointer_end) && frame_is_one_colour(shown)) {
        // A stimulus or a cleared screen: a fill, with nothing to upload.
        in_pixmap.clear();
        return sdl_x11_present_fill(0, shown.entry_rgb[shown.pixels[0][0] & 15], place.x, place.y, place.width,
                                    place.height, out_w, out_h, true);
    }
    scale_into_window(shown, out_w, out_h);
    int first = 0, end = out_h;
    if (at_once) changed_rows(out_w, out_h, first, end);
    if (!sdl_x11_present_show(scaled.data(), out_w, out_h, first, end, at_once)) return false;
    if (at_once) in_pixmap.swap(scaled);
    // Begun this long before a refresh, the next frame is shown at it: the
    // drawing and upload, with room to spare.
    present_lead_us = std::clamp<uint64_t>(2 * (backend_now_us() - begun) + 1000, 1000, refresh_interval_us / 2);
    return true;
}

}  // namespace

frame_shown backend_present(const picture& shown) {
    if (!renderer) return {};
    if (through_present()) {
        if (present_through_x11(shown)) return {};
        pace_without_present();  // and this frame the same way
    }
    int pointer_top = 0, pointer_end = 0;
    const bool pointer = pointer_rows(shown, pointer_top, pointer_end);
    if (!pointer && frame_is_one_colour(shown)) {
        const uint32_t rgb = shown.entry_rgb[shown.pixels[0][0] & 15];
        const bool fills_output = frame_fills_output();
        if (!fills_output) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);  // the borders
            SDL_RenderClear(renderer);
        }
        SDL_SetRenderDrawColor(renderer, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb), 255);
        if (fills_output) {
            SDL_RenderClear(renderer);
        } else {
            const SDL_Rect whole{0, 0, place.width, place.height};  // within the picture's viewport
            SDL_RenderFillRect(renderer, &whole);
        }
    } else {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int first = 0, end = 0;
        rows_to_upload(shown, pointer, pointer_top, pointer_end, first, end);
        upload_rows(shown, pointer, pointer_top, pointer_end, first, end);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    return {};
}

uint64_t backend_refresh_interval_us() { return refresh_interval_us; }
bool backend_frames_on_refresh() { return pacing == frame_pacing::x11_present || pacing == frame_pacing::sdl_vsync; }
bool backend_frames_reported_later() { return through_present(); }

frame_shown backend_frame_shown() {
    frame_shown shown;
    if (!through_present() || !sdl_x11_frame_shown(shown.shown_us, shown.refresh)) return {};
    return shown;
}

uint64_t backend_next_refresh_us(uint64_t after_us) {
    return pacing == frame_pacing::x11_present ? sdl_x11_next_refresh_us(after_us) : 0;
}
uint64_t backend_present_lead_us() { return present_lead_us; }

// ---- the window, the renderer and the place of the picture ----

namespace {

bool scale_fit() {
    const char* scale = std::getenv("PPTB_SCALE");
    return scale != nullptr && std::strcmp(scale, "fit") == 0;
}

bool is_full_screen() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

SDL_Rect screen_bounds() {
    SDL_Rect bounds{0, 0, screen_width, screen_height};
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds);
    return bounds;
}

// Full screen through the window manager where there is one, and a
// borderless window of the screen's size at its corner where there is none
// (nobody else would move or resize the window).
void cover_screen() {
    const SDL_Rect bounds = screen_bounds();
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void leave_full_screen() {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, screen_width, screen_height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

}  // namespace

bool sdl_create_window() {
    const SDL_Rect bounds = screen_bounds();
    window = SDL_CreateWindow("pptb", bounds.x, bounds.y, bounds.w, bounds.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!window) return false;
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;
    sdl_place_picture();
    return true;
}

void sdl_place_picture() {
    if (!renderer) return;
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0) return;
    place = place_picture(out_w, out_h, scale_fit());
    // Presents copy the frame into the viewport; clearing still blackens
    // the whole window.
    const SDL_Rect picture{place.x, place.y, place.width, place.height};
    SDL_RenderSetViewport(renderer, &picture);
    // The pointer stays on the picture while it covers the screen; in a
    // window it may leave for the rest of the desktop.
    int win_w = 0, win_h = 0;
    SDL_GetWindowSize(window, &win_w, &win_h);
    if (is_full_screen() && out_w > 0 && out_h > 0) {
        const SDL_Rect on_window{place.x * win_w / out_w, place.y * win_h / out_h, place.width * win_w / out_w,
                                 place.height * win_h / out_h};
        SDL_SetWindowMouseRect(window, &on_window);
    } else {
        SDL_SetWindowMouseRect(window, nullptr);
    }
}

void sdl_window_to_picture(int window_x, int window_y, int& x, int& y) {
    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0) out_w = out_h = 0;
    if (window) SDL_GetWindowSize(window, &win_w, &win_h);
    // Window coordinates are points; the output may have more pixels.
    const auto to_output = [](int w, int out, int points) {
        return points > 0 && out > 0 ? static_cast<int>(static_cast<long long>(w) * out / points) : w;
    };
    screen_to_picture(place, to_output(window_x, out_w, win_w), to_output(window_y, out_h, win_h), x, y);
}

void sdl_toggle_full_screen() {
    if (!window) return;
    if (is_full_screen()) leave_full_screen();
    else cover_screen();
    sdl_place_picture();
    backend_present(current_picture());
}

display_state backend_display_state() {
    display_state d;
    d.fit = scale_fit();
    const bool was_open = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!was_open) set_video_hints();
    if (!was_open && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return d;
    const char* driver = SDL_GetCurrentVideoDriver();
    d.available = driver_shows_something(driver);
    d.driver = driver ? driver : "";
    if (renderer) {
        SDL_GetRendererOutputSize(renderer, &d.width, &d.height);
        d.full_screen = is_full_screen();
    } else if (d.available) {
        const SDL_Rect bounds = screen_bounds();
        d.width = bounds.w;
        d.height = bounds.h;
    }
    d.place = place_picture(d.width, d.height, d.fit);
    if (renderer) {
        d.on_refresh = backend_frames_on_refresh();
        d.flip_times = through_present();
        if (d.on_refresh && refresh_interval_us > 0)
            d.refresh_millihertz = static_cast<int>((1000000000ull + refresh_interval_us / 2) / refresh_interval_us);
    } else if (d.available && !vsync_asked()) {
        // What opening the screen would give: at once through Present,
        // with its reports, on X11.
        d.flip_times = d.driver == "x11" && sdl_x11_measure_refresh_millihertz() > 0;
    } else if (d.available && vsync_asked()) {
        // What opening the screen would give: Present's refresh times on
        // X11, SDL's vsync elsewhere.
        d.on_refresh = true;
        if (d.driver == "x11") d.refresh_millihertz = sdl_x11_measure_refresh_millihertz();
        d.flip_times = d.refresh_millihertz > 0;
    }
    if (!was_open) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return d;
}
