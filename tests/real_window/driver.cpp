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
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

Display* display = nullptr;
pid_t program = -1;
int program_out = -1;
std::string pending;  // output read but not yet split into lines
std::vector<std::string> seen;
int failures = 0;

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

void sleep_ms(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

[[noreturn]] void give_up(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    std::fprintf(stderr, "program output so far:\n");
    for (const auto& line : seen) std::fprintf(stderr, "  | %s\n", line.c_str());
    if (program > 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    std::exit(1);
}

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

void start_program(const char* path) {
    int fds[2];
    if (pipe(fds) != 0) give_up("pipe");
    program = fork();
    if (program < 0) give_up("fork");
    if (program == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(path, path, static_cast<char*>(nullptr));
        std::perror("exec");
        _exit(127);
    }
    close(fds[1]);
    program_out = fds[0];
}

// The next output line, or false when none came within the limit.
bool next_line(std::string& line, long deadline_ms) {
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            seen.push_back(line);
            return true;
        }
        const long left = deadline_ms - now_ms();
        if (left <= 0) return false;
        pollfd p{program_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(program_out, buffer, sizeof buffer);
        if (n <= 0) return false;  // the program ended
        pending.append(buffer, static_cast<size_t>(n));
    }
}

// Waits for the line `want`. Lines of another kind (another first word) are
// passed over; a different line of the same kind fails the test.
void expect(const std::string& want, int limit_ms = 5000) {
    const std::string kind = want.substr(0, want.find(' '));
    const long deadline = now_ms() + limit_ms;
    std::string line;
    while (next_line(line, deadline)) {
        if (line == want) return;
        if (line.substr(0, line.find(' ')) == kind) give_up("expected \"" + want + "\", got \"" + line + "\"");
    }
    give_up("no \"" + want + "\" within " + std::to_string(limit_ms) + " ms");
}

unsigned keycode_of(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0) give_up("no keycode for keysym " + std::to_string(sym));
    return code;
}

void key(unsigned keycode, bool down) {
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XFlush(display);
}

void tap(unsigned keycode) {
    key(keycode, true);
    sleep_ms(20);
    key(keycode, false);
    sleep_ms(20);
}

// A spare keycode mapped to `sym`, for characters the server's keymap lacks.
unsigned map_spare_key(KeySym sym) {
    int min_code = 0;
    int max_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
    int spare = 0;
    for (int code = max_code; code >= min_code && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < per_code; ++i)
            if (map[(code - min_code) * per_code + i] != NoSymbol) empty = false;
        if (empty) spare = code;
    }
    XFree(map);
    if (spare == 0) give_up("no spare keycode");
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(display, spare, 2, syms, 1);
    XSync(display, False);
    sleep_ms(200);  // the client sees the MappingNotify and reloads its keymap
    return static_cast<unsigned>(spare);
}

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

unsigned long rgb_at(XImage* image, int x, int y) {
    const unsigned long p = XGetPixel(image, x, y);
    auto channel = [p](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return ((p >> shift) & mask) * 255 / (mask ? mask : 1);
    };
    return (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
}

// Screenshots until every pixel is as expected, or the limit passes.
void check_screen(int limit_ms) {
    const Window root = DefaultRootWindow(display);
    const long deadline = now_ms() + limit_ms;
    std::vector<std::string> wrong;
    for (;;) {
        XImage* image = XGetImage(display, root, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (!image) give_up("XGetImage");
        wrong.clear();
        for (const auto& c : expected_pixels) {
            const unsigned long got = rgb_at(image, c.x, c.y);
            if (got != c.rgb) {
                char text[200];
                std::snprintf(text, sizeof text, "pixel (%d,%d), %s: expected %06lX, got %06lX", c.x, c.y, c.what,
                              c.rgb, got);
                wrong.emplace_back(text);
            }
        }
        XDestroyImage(image);
        if (wrong.empty() || now_ms() > deadline) break;
        sleep_ms(50);
    }
    for (const auto& w : wrong) check(false, w);
}

void move_pointer(int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void click(unsigned button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XFlush(display);
}

// The tone in the samples of the disk audio driver (16-bit mono at rate_hz):
// one stretch of sound about `length_ms` long at `hz`.
void check_tone_file(const char* path, int rate_hz, int hz, int length_ms) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        check(false, std::string("cannot read the audio file ") + path);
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
        check(false, "the audio file holds no tone");
        return;
    }
    int flips = 0;
    for (size_t i = first + 1; i < last; ++i) {
        if ((samples[i] > 0) != (samples[i - 1] > 0)) ++flips;
        if (samples[i] == 0) {
            check(false, "the tone has a gap at sample " + std::to_string(i));
            return;
        }
    }
    const double seconds = static_cast<double>(last - first) / rate_hz;
    const double measured_hz = flips / 2.0 / seconds;
    std::printf("tone in the audio file: %.1f ms at %.1f Hz\n", seconds * 1000, measured_hz);
    check(std::fabs(measured_hz - hz) < hz * 0.02, "tone frequency " + std::to_string(measured_hz));
    // The disk driver paces its buffers in whole milliseconds (5 ms for 5.8 ms
    // of samples), so the file runs ahead of the clock: the length is loose.
    check(seconds * 1000 > length_ms * 0.8 && seconds * 1000 < length_ms * 2.5,
          "tone length " + std::to_string(seconds * 1000) + " ms");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SMOKE_PROGRAM\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTest\n");
        return 2;
    }

    start_program(argv[1]);
    std::string line;
    if (!next_line(line, now_ms() + 15000) || line.rfind("audio ", 0) != 0) give_up("no \"audio\" line");
    const int rate_hz = std::atoi(line.c_str() + 6);
    expect("ready mouse 1", 15000);
    check_screen(5000);

    // The pointer, in screen pixels (the screen is 640x480, so the frame
    // fills it one to one). A reset driver puts it in the middle.
    expect("mouse 0 320 240");
    move_pointer(123, 234);
    expect("mouse 0 123 234");
    click(1, true);
    expect("mouse 1 123 234");
    click(1, false);
    expect("mouse 0 123 234");
    click(3, true);
    expect("mouse 2 123 234");
    click(3, false);
    expect("mouse 0 123 234");
    move_pointer(639, 479);
    expect("mouse 0 639 479");

    // Plain, extended and accented keys.
    tap(keycode_of(XK_a));
    expect("key 97");
    tap(keycode_of(XK_Up));
    expect("key 0");
    expect("key 72");
    tap(keycode_of(XK_F1));
    expect("key 0");
    expect("key 59");
    tap(keycode_of(XK_Delete));
    expect("key 0");
    expect("key 83");
    tap(keycode_of(XK_Return));
    expect("key 13");
    tap(keycode_of(XK_BackSpace));
    expect("key 8");
    tap(map_spare_key(XK_udiaeresis));
    expect("key 129");

    // Alt+Enter switches between full screen and a window, twice, and puts
    // nothing into the buffer; the frame is shown again afterwards.
    const unsigned alt = keycode_of(XK_Alt_L);
    for (int i = 0; i < 2; ++i) {
        key(alt, true);
        tap(keycode_of(XK_Return));
        key(alt, false);
        sleep_ms(300);
    }
    tap(keycode_of(XK_a));
    expect("key 97");
    check_screen(5000);

    // The SHIFT keys set their flags and put nothing into the buffer.
    const unsigned left_shift = keycode_of(XK_Shift_L);
    const unsigned right_shift = keycode_of(XK_Shift_R);
    key(left_shift, true);
    expect("shift 2");
    key(left_shift, false);
    expect("shift 0");
    key(right_shift, true);
    expect("shift 1");
    key(left_shift, true);
    expect("shift 3");
    key(right_shift, false);
    expect("shift 2");
    key(left_shift, false);
    expect("shift 0");

    const char* audio_file = std::getenv("AUDIO_FILE");
    if (audio_file && rate_hz > 0) {
        tap(keycode_of(XK_t));
        expect("tone 1000");
        sleep_ms(300);
        tap(keycode_of(XK_s));
        expect("tone 0");
    }

    // A key held down repeats.
    const unsigned b = keycode_of(XK_b);
    key(b, true);
    sleep_ms(1200);
    key(b, false);
    expect("key 98");
    tap(keycode_of(XK_Escape));
    int repeats = 1;
    for (std::string line; line != "key 27";) {
        if (!next_line(line, now_ms() + 5000)) give_up("no \"key 27\" after Esc");
        if (line == "key 98") ++repeats;
        else if (line.rfind("key ", 0) == 0 && line != "key 27") give_up("unexpected \"" + line + "\"");
    }
    check(repeats >= 2, "a held key gave " + std::to_string(repeats) + " key, no repeat");
    expect("bye");

    int status = 0;
    const long deadline = now_ms() + 5000;
    while (waitpid(program, &status, WNOHANG) == 0) {
        if (now_ms() > deadline) give_up("the program did not end after Esc");
        sleep_ms(10);
    }
    program = -1;
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    XCloseDisplay(display);
    if (audio_file && rate_hz > 0) check_tone_file(audio_file, rate_hz, 1000, 320);
    else if (audio_file) check(false, "no audio device with the disk driver");
    if (failures == 0) std::printf("real window: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
