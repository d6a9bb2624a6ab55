// The robot of the window test: starts the smoke program on the X server
// named by DISPLAY, checks the colours of its screen in a screenshot of the
// root window, sends keys, SHIFT presses, a pointer move and clicks through
// XTest, and checks what the program reports on its standard output.
//
//   real_window_driver SMOKE_PROGRAM
//
// When AUDIO_FILE is set it names the file of SDL's "disk" audio driver: the
// 1000 Hz tone that the keys "t" and "s" start and stop must be in it.
// Exit code 0 when every check holds; every wait has a time limit.
#include <X11/keysym.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "robot/robot.h"

namespace {

struct pixel_check {
    int x, y;
    unsigned long rgb;
    const char* what;
};

const pixel_check expected_pixels[] = {
    {10, 10, 0x0000AA, "colour 1 (blue) background"},
    {639, 479, 0x0000AA, "background at the bottom right corner"},
    {100, 100, 0xFFFF55, "top left corner of the colour 14 (yellow) bar"},
    {199, 199, 0xFFFF55, "bottom right corner of the colour 14 bar"},
    {200, 150, 0x0000AA, "right of the colour 14 bar"},
    {350, 150, 0xFF00FF, "colour 3 after its register became magenta"},
    {500, 150, 0xFF5555, "colour 5 after its entry pointed at register 60"},
    {100, 300, 0xFFFFFF, "corner of the white rectangle"},
    {549, 350, 0xFFFFFF, "right side of the white rectangle"},
    {325, 350, 0x0000AA, "inside the rectangle (outline only)"},
};

// Screenshots until every pixel is as expected, or the limit passes.
void check_screen(int limit_ms) {
    const long deadline = robot_now_ms() + limit_ms;
    std::vector<std::string> wrong;
    for (;;) {
        const std::vector<uint32_t> frame = robot_screenshot();
        wrong.clear();
        for (const auto& c : expected_pixels) {
            const unsigned long got = frame[static_cast<size_t>(c.y * 640 + c.x)];
            if (got != c.rgb) {
                char text[200];
                std::snprintf(text, sizeof text, "pixel (%d,%d), %s: expected %06lX, got %06lX", c.x, c.y, c.what,
                              c.rgb, got);
                wrong.emplace_back(text);
            }
        }
        if (wrong.empty() || robot_now_ms() > deadline) break;
        robot_sleep_ms(50);
    }
    for (const auto& w : wrong) robot_check(false, w);
}

// The tone in the samples of the disk audio driver (16-bit mono at rate_hz):
// one stretch of sound about `length_ms` long at `hz`.
void check_tone_file(const char* path, int rate_hz, int hz, int length_ms) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        robot_check(false, std::string("cannot read the audio file ") + path);
        return;
    }
    std::vector<int16_t> samples;
    int16_t buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, sizeof buffer[0], 4096, f)) > 0) samples.insert(samples.end(), buffer, buffer + n);
    std::fclose(f);
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    size_t last = samples.size();
    while (last > first && samples[last - 1] == 0) --last;
    if (first == last) {
        robot_check(false, "the audio file holds no tone");
        return;
    }
    int flips = 0;
    for (size_t i = first + 1; i < last; ++i) {
        if ((samples[i] > 0) != (samples[i - 1] > 0)) ++flips;
        if (samples[i] == 0) {
            robot_check(false, "the tone has a gap at sample " + std::to_string(i));
            return;
        }
    }
    const double seconds = static_cast<double>(last - first) / rate_hz;
    const double measured_hz = flips / 2.0 / seconds;
    std::printf("tone in the audio file: %.1f ms at %.1f Hz\n", seconds * 1000, measured_hz);
    robot_check(std::fabs(measured_hz - hz) < hz * 0.02, "tone frequency " + std::to_string(measured_hz));
    // The disk driver paces its buffers in whole milliseconds (5 ms for 5.8 ms
    // of samples), so the file runs ahead of the clock: the length is loose.
    robot_check(seconds * 1000 > length_ms * 0.8 && seconds * 1000 < length_ms * 2.5,
          "tone length " + std::to_string(seconds * 1000) + " ms");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SMOKE_PROGRAM\n", argv[0]);
        return 2;
    }
    if (!robot_connect()) return 2;

    robot_start(argv[1]);
    std::string line;
    if (!robot_next_line(line, 15000) || line.rfind("audio ", 0) != 0) robot_give_up("no \"audio\" line");
    const int rate_hz = std::atoi(line.c_str() + 6);
    robot_expect("ready mouse 1", 15000);
    check_screen(5000);

    // The pointer, in screen pixels (the screen is 640x480, so the frame
    // fills it one to one). A reset driver puts it in the middle.
    robot_expect("mouse 0 320 240");
    robot_move(123, 234);
    robot_expect("mouse 0 123 234");
    robot_button(1, true);
    robot_expect("mouse 1 123 234");
    robot_button(1, false);
    robot_expect("mouse 0 123 234");
    robot_button(3, true);
    robot_expect("mouse 2 123 234");
    robot_button(3, false);
    robot_expect("mouse 0 123 234");
    robot_move(639, 479);
    robot_expect("mouse 0 639 479");

    // Plain, extended and accented keys.
    robot_tap(robot_keycode(XK_a));
    robot_expect("key 97");
    robot_tap(robot_keycode(XK_Up));
    robot_expect("key 0");
    robot_expect("key 72");
    robot_tap(robot_keycode(XK_F1));
    robot_expect("key 0");
    robot_expect("key 59");
    robot_tap(robot_keycode(XK_Delete));
    robot_expect("key 0");
    robot_expect("key 83");
    robot_tap(robot_keycode(XK_Return));
    robot_expect("key 13");
    robot_tap(robot_keycode(XK_BackSpace));
    robot_expect("key 8");
    robot_tap(robot_map_spare_key(XK_udiaeresis));
    robot_expect("key 129");
    // Letters that code page 437 lacks arrive as their nearest.
    robot_tap(robot_map_spare_key(XK_otilde));
    robot_expect("key 147");
    robot_tap(robot_map_spare_key(XK_scaron));
    robot_expect("key 115");
    robot_tap(robot_map_spare_key(XK_Lstroke));
    robot_expect("key 76");

    // Alt+Enter switches between full screen and a window, twice, and puts
    // nothing into the buffer; the frame is shown again afterwards.
    const unsigned alt = robot_keycode(XK_Alt_L);
    for (int i = 0; i < 2; ++i) {
        robot_key(alt, true);
        robot_tap(robot_keycode(XK_Return));
        robot_key(alt, false);
        robot_sleep_ms(300);
    }
    robot_tap(robot_keycode(XK_a));
    robot_expect("key 97");
    check_screen(5000);

    // The SHIFT keys set their flags and put nothing into the buffer.
    const unsigned left_shift = robot_keycode(XK_Shift_L);
    const unsigned right_shift = robot_keycode(XK_Shift_R);
    robot_key(left_shift, true);
    robot_expect("shift 2");
    robot_key(left_shift, false);
    robot_expect("shift 0");
    robot_key(right_shift, true);
    robot_expect("shift 1");
    robot_key(left_shift, true);
    robot_expect("shift 3");
    robot_key(right_shift, false);
    robot_expect("shift 2");
    robot_key(left_shift, false);
    robot_expect("shift 0");

    const char* audio_file = std::getenv("AUDIO_FILE");
    if (audio_file && rate_hz > 0) {
        robot_tap(robot_keycode(XK_t));
        robot_expect("tone 1000");
        robot_sleep_ms(300);
        robot_tap(robot_keycode(XK_s));
        robot_expect("tone 0");
    }

    // A key held down repeats.
    const unsigned b = robot_keycode(XK_b);
    robot_key(b, true);
    robot_sleep_ms(1200);
    robot_key(b, false);
    robot_expect("key 98");
    robot_tap(robot_keycode(XK_Escape));
    int repeats = 1;
    for (std::string line; line != "key 27";) {
        if (!robot_next_line(line, 5000)) robot_give_up("no \"key 27\" after Esc");
        if (line == "key 98") ++repeats;
        else if (line.rfind("key ", 0) == 0 && line != "key 27") robot_give_up("unexpected \"" + line + "\"");
    }
    robot_check(repeats >= 2, "a held key gave " + std::to_string(repeats) + " key, no repeat");
    robot_expect("bye");

    const int status = robot_wait_exit(5000);
    robot_check(status == 0, "exit status " + std::to_string(status));
    robot_disconnect();
    if (audio_file && rate_hz > 0) check_tone_file(audio_file, rate_hz, 1000, 320);
    else if (audio_file) robot_check(false, "no audio device with the disk driver");
    if (robot_failures == 0) std::printf("real window: all checks passed\n");
    return robot_failures == 0 ? 0 : 1;
}
