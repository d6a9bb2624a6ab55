/*
 * Runs a program as a child process and operates it from outside: its output comes over a pipe,
 * keys and mouse go through XTest, and the screen is read from the root window. robot_connect must
 * succeed before any input or screen call, as these use the shared display unchecked. robot_start
 * sets the shared pid and pipe that robot_next_line and robot_wait_exit work on, one program at a
 * time; robot_take_realtime has to come before it to affect the child. Failures that cannot be
 * passed over end in end_robot, which prints the lines kept so far and kills the child, while
 * robot_check only counts.
 */
#include "robot/robot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

int robot_failures = 0;

static Display* display = nullptr;
// Above 0 only from a successful fork until the child is waited for. end_robot tests for that,
// because kill with -1 would signal every process this user may signal.
static pid_t program = -1;
// The read end of the child's output pipe; -1 once the output has ended or the child was waited
// for.
static int program_out = -1;
static std::string pending;  // output read but not yet split into lines
// Lines already handed out by robot_next_line since the last robot_start, kept for the report in
// end_robot.
static std::vector<std::string> seen;
// Set only when robot_take_realtime succeeded in full; robot_start then bars the child from
// real-time priority.
static bool program_at_normal_priority = false;

long robot_now_ms() { return static_cast<long>(robot_now_us() / 1000); }

uint64_t robot_now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void robot_sleep_ms(int ms) { robot_sleep_until_us(robot_now_us() + static_cast<uint64_t>(ms) * 1000u); }

void robot_sleep_until_us(uint64_t deadline_us) {
    // 2500000 µs becomes 2 s and 500000000 ns. As the deadline is absolute, a sleep broken off by
    // a signal starts again with the same value and does not grow longer; a deadline already past
    // returns at once.
    timespec ts{static_cast<time_t>(deadline_us / 1000000u), static_cast<long>(deadline_us % 1000000u) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

namespace {

[[noreturn]] void end_robot(const char* verdict, const std::string& why, int code) {
    std::fprintf(stderr, "%s: %s\n", verdict, why.c_str());
    if (!seen.empty()) {
        std::fprintf(stderr, "program output so far:\n");
        for (const auto& line : seen) std::fprintf(stderr, "  | %s\n", line.c_str());
    }
    if (program > 0) {
        // The wait after the kill makes sure that the program is gone before the robot ends.
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    // Out at once: the ears' sound threads may still be running, and the
    // globals they use must not be destroyed under them.
    std::fflush(nullptr);
    // _Exit does not flush the standard streams itself, so the flush has to stand before it.
    std::_Exit(code);
}

}  // namespace

void robot_give_up(const std::string& why) { end_robot("FAIL", why, 1); }

void robot_check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++robot_failures;
}

bool robot_connect() {
    // Writing to a closed pipe or socket then fails with an error instead of ending the robot
    // without a word. An ignored signal stays ignored across fork and exec, so the started program
    // inherits this.
    signal(SIGPIPE, SIG_IGN);
    // Xlib's own handler of a lost X server calls exit() from whichever
    // thread saw it, destroying the globals under the others (the listener's
    // thread, the sound threads): out at once instead, as any other end of
    // the robot. The handler is the whole process's, SDL's connection too.
    XSetIOErrorHandler([](Display*) -> int { robot_give_up("the X server went away"); });
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return false;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTest\n");
        return false;
    }
    return true;
}

void robot_disconnect() {
    if (display) XCloseDisplay(display);
    // Cleared so that a second call does nothing.
    display = nullptr;
}

bool robot_take_realtime(int level, int max_busy_ms) {
    // The CPU time a real-time task may use without blocking: SIGXCPU at
    // the soft limit, SIGKILL at the hard one.
    rlimit busy{static_cast<rlim_t>(max_busy_ms) * 1000u, static_cast<rlim_t>(max_busy_ms) * 2000u};
    // The limit is in force before the priority is raised, so there is no moment of unbounded
    // real-time running. It is in µs: 2000 ms give a soft limit of 2000000 and a hard one of
    // 4000000.
    if (setrlimit(RLIMIT_RTTIME, &busy) != 0) {
        std::perror("robot: RLIMIT_RTTIME");
        return false;
    }
    sched_param param{};
    param.sched_priority = level;
    // Children start at normal priority.
    if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0) {
        std::perror("robot: SCHED_FIFO");
        return false;
    }
    if (mlockall(MCL_CURRENT | MCL_FUTURE) != 0) {
        // Without its memory locked a page fault may hold the robot up at
        // any moment: back to normal priority, as false says.
        std::perror("robot: mlockall");
        const sched_param normal{};
        // A false result promises normal priority; when that cannot be restored, the robot ends
        // rather than return.
        if (sched_setscheduler(0, SCHED_OTHER, &normal) != 0) robot_give_up("cannot go back to normal priority");
        return false;
    }
    program_at_normal_priority = true;
    return true;
}

namespace {

constexpr int cap_sys_nice = 23;

// Whether a program started from here could have CAP_SYS_NICE unless the
// capability bounding set drops it: as root, or with the capability
// permitted, inheritable or ambient (from /proc; the program's file has no
// capabilities of its own).
bool sys_nice_reachable() {
    if (geteuid() == 0) return true;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        for (const char* set : {"CapPrm:", "CapInh:", "CapAmb:"}) {
            if (line.rfind(set, 0) != 0) continue;
            // The sets are hexadecimal masks: 0000000000800000 has just bit 23 set and so counts
            // as reachable.
            const unsigned long long bits = std::strtoull(line.c_str() + std::strlen(set), nullptr, 16);
            if ((bits >> cap_sys_nice) & 1) return true;
        }
    }
    return false;
}

// In the started child, before its exec: it cannot be kept from real-time
// priority, so a test of the program at normal priority would not be one.
[[noreturn]] void child_not_kept_normal(const char* call) {
    // Fetched before the first write, which may change errno.
    const char* why = std::strerror(errno);
    for (const char* part : {"robot: the program cannot be kept at normal priority: ", call, ": ", why, "\n"}) {
        if (write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
    }
    // _exit leaves alone the stdio buffers copied from the robot by the fork, so their text is not
    // printed twice.
    _exit(125);
}

}  // namespace

void robot_start(const std::string& program_path, const std::vector<std::string>& args, const std::string& dir) {
    // The program is found from the robot's directory, whatever `dir` is.
    char* absolute = realpath(program_path.c_str(), nullptr);
    if (!absolute) robot_give_up("no program " + program_path);
    const std::string path = absolute;
    std::free(absolute);
    int fds[2];
    if (pipe(fds) != 0) robot_give_up("pipe");
    // Output of an earlier program must neither answer a wait for this one nor appear in its
    // failure report.
    seen.clear();
    pending.clear();
    const bool must_drop_sys_nice = program_at_normal_priority && sys_nice_reachable();
    program = fork();
    if (program < 0) robot_give_up("fork");
    if (program == 0) {
        // Only standard output goes into the pipe; standard error stays the robot's own, which is
        // where the child's messages below appear.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The child's own failures reach robot_wait_exit as exit codes: 125 for priority, 126 for
        // the directory, 127 for the exec.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        if (program_at_normal_priority) {
            // As a lab user without limits.d entry: no way to real-time
            // priority. Where that cannot be made so, the program is not
            // started (exit 125).
            const rlimit none{0, 0};
            // Setting the hard limit to 0 as well keeps the program from raising the soft one
            // again.
            if (setrlimit(RLIMIT_RTPRIO, &none) != 0) child_not_kept_normal("setrlimit(RLIMIT_RTPRIO)");
            // Dropping from the bounding set needs a privilege that an ordinary user lacks, so
            // failure is expected there and matters only if the capability was within reach.
            if (prctl(PR_CAPBSET_DROP, cap_sys_nice, 0, 0, 0) != 0 && must_drop_sys_nice)
                child_not_kept_normal("prctl(PR_CAPBSET_DROP, CAP_SYS_NICE)");
            // The robot's bound on real-time busy time off again where this
            // user may raise it (not needed: it bounds only real-time tasks).
            const rlimit unbounded{RLIM_INFINITY, RLIM_INFINITY};
            (void)setrlimit(RLIMIT_RTTIME, &unbounded);
        }
        // The pointers borrow from path and args, which outlive the exec; execv needs the null
        // entry at the end.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        std::perror("exec");
        _exit(127);
    }
    // The robot's copy of the write end has to go, or read would never report the end of the
    // output after the program has ended.
    close(fds[1]);
    program_out = fds[0];
}

pid_t robot_program() { return program; }

bool robot_next_line(std::string& line, int limit_ms) {
    const long deadline = robot_now_ms() + limit_ms;
    for (;;) {
        // Buffered lines go out before the clock is looked at, so even a limit of 0 delivers them.
        // After "ready\ngo 1\ngo" has been read, two calls return "ready" and "go 1", and "go"
        // waits for its line end.
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            seen.push_back(line);
            return true;
        }
        const long left = deadline - robot_now_ms();
        if (left <= 0 || program_out < 0) return false;
        pollfd p{program_out, POLLIN, 0};
        // A timeout and an interrupting signal both go round again, where the deadline decides.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(program_out, buffer, sizeof buffer);
        if (n <= 0) {  // the program ended
            close(program_out);
            program_out = -1;
            return false;
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

void robot_expect(const std::string& want, int limit_ms) {
    // The first word, or the whole text if it has no blank. Wanting "score 3", a line "time 12" is
    // passed over, while "score 4" gives up.
    const std::string kind = want.substr(0, want.find(' '));
    const long deadline = robot_now_ms() + limit_ms;
    std::string line;
    // One deadline covers all the lines together, so a stream of passed-over lines cannot prolong
    // the wait.
    while (robot_next_line(line, static_cast<int>(std::max(0L, deadline - robot_now_ms())))) {
        if (line == want) return;
        if (line.substr(0, line.find(' ')) == kind) robot_give_up("expected \"" + want + "\", got \"" + line + "\"");
    }
    robot_give_up("no \"" + want + "\" within " + std::to_string(limit_ms) + " ms");
}

int robot_wait_exit(int limit_ms) {
    int status = 0;
    const long deadline = robot_now_ms() + limit_ms;
    // WNOHANG returns 0 as long as the child runs, which leaves room for the time limit.
    while (waitpid(program, &status, WNOHANG) == 0) {
        if (robot_now_ms() > deadline) robot_give_up("the program did not end");
        robot_sleep_ms(10);
    }
    // The pid may be given to another process from now on, so end_robot must no longer kill it.
    program = -1;
    if (program_out >= 0) close(program_out);
    program_out = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by a signal is reported the way shells do it: SIGKILL, number 9, gives 137.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

unsigned robot_keycode(unsigned long keysym) {
    // Finds the key that carries the symbol at any shift level; whether SHIFT is needed as well is
    // for needs_shift to tell. Code 0 means that no key has it.
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) robot_give_up("no keycode for keysym " + std::to_string(keysym));
    return code;
}

void robot_key(unsigned keycode, bool down) {
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    // Xlib buffers requests; without the flush the press could leave long after the time the
    // caller noted for it.
    XFlush(display);
}

void robot_tap(unsigned keycode) {
    robot_key(keycode, true);
    robot_sleep_ms(20);
    robot_key(keycode, false);
    // The pause after the release keeps a following tap of the same key apart from this one.
    robot_sleep_ms(20);
}

void robot_tap_sym(unsigned long keysym) { robot_tap(robot_keycode(keysym)); }

// Whether `keysym` is the shifted symbol of its key.
static bool needs_shift(unsigned keycode, unsigned long keysym) {
    int per_code = 0;
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(keycode), 1, &per_code);
    // Column 0 is the plain symbol, column 1 the one with SHIFT. On a key with a and A, A is
    // shifted and a is not; a key with the same symbol in both columns needs no SHIFT.
    const bool shifted = per_code > 1 && syms[0] != keysym && syms[1] == keysym;
    XFree(syms);
    return shifted;
}

void robot_type(const std::string& ascii) {
    for (const char c : ascii) {
        // Latin-1 keysyms are the codes themselves; Enter is its own.
        const auto sym = c == '\r' ? XK_Return : static_cast<unsigned long>(static_cast<unsigned char>(c));
        const unsigned code = robot_keycode(sym);
        const bool shift = needs_shift(code, sym);
        // SHIFT goes down before the tap and up after it, and the pause that follows keeps it off
        // the next character.
        if (shift) robot_key(robot_left_shift(), true);
        robot_tap(code);
        if (shift) {
            robot_key(robot_left_shift(), false);
            robot_sleep_ms(20);
        }
    }
}

// A spare keycode mapped to `sym`, for characters the server's keymap lacks.
unsigned robot_map_spare_key(unsigned long sym) {
    int min_code = 0;
    int max_code = 0;
    XDisplayKeycodes(display, &min_code, &max_code);
    int per_code = 0;
    // One flat list with per_code entries for each key, beginning at min_code: with min_code 8 and
    // per_code 7, key 10 has entries 14 to 20.
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
    int spare = 0;
    for (int code = max_code; code >= min_code && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < per_code; ++i)
            if (map[(code - min_code) * per_code + i] != NoSymbol) empty = false;
        if (empty) spare = code;
    }
    XFree(map);
    if (spare == 0) robot_give_up("no spare keycode");
    // The same symbol with and without SHIFT, so the state of that key does not matter.
    KeySym syms[2] = {static_cast<KeySym>(sym), static_cast<KeySym>(sym)};
    XChangeKeyboardMapping(display, spare, 2, syms, 1);
    // Waits until the server has carried out the change; only then does the pause for the client
    // begin.
    XSync(display, False);
    robot_sleep_ms(200);  // the client sees the MappingNotify and reloads its keymap
    return static_cast<unsigned>(spare);
}

unsigned robot_left_shift() { return robot_keycode(XK_Shift_L); }
unsigned robot_right_shift() { return robot_keycode(XK_Shift_R); }

void robot_move(int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void robot_button(unsigned button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XFlush(display);
}

void robot_click(int x, int y) {
    robot_move(x, y);
    // Lets the program take in the pointer's new place before the button goes down there.
    robot_sleep_ms(40);
    robot_button(1, true);
    robot_sleep_ms(60);
    robot_button(1, false);
    robot_sleep_ms(40);
}

// Scales each channel to 0..255 whatever the depth of the display. A red mask of F800 is shifted
// down 11 places to 1F; a value of 31 then gives 255 and 16 gives 131. An empty mask gives 0, its
// divisor replaced by 1.
static uint32_t rgb_of(XImage* image, int x, int y) {
    const unsigned long p = XGetPixel(image, x, y);
    const auto channel = [p](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint32_t>(((p >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    return (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
}

std::vector<uint32_t> robot_screenshot() { return robot_screenshot_area(0, 0, 640, 480); }

void robot_screen_size(int& width, int& height) {
    // Taken from what Xlib stored about the screen when it connected, without asking the server.
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
}

std::vector<uint32_t> robot_screenshot_area(int x0, int y0, int width, int height) {
    // The area must lie inside the root window; otherwise the server answers with an X error, not
    // with a smaller image.
    XImage* image = XGetImage(display, DefaultRootWindow(display), x0, y0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) robot_give_up("XGetImage");
    // Stored row by row: pixel (x, y) of the area is at y * width + x, which robot_wait_area
    // relies on for its message.
    std::vector<uint32_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height));
    size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame[i++] = rgb_of(image, x, y);
    XDestroyImage(image);
    return frame;
}

uint32_t robot_pixel(int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) robot_give_up("XGetImage");
    const uint32_t rgb = rgb_of(image, 0, 0);
    XDestroyImage(image);
    return rgb;
}

uint64_t robot_wait_pixel(int x, int y, uint32_t rgb, int limit_ms) {
    const uint64_t deadline = robot_now_us() + static_cast<uint64_t>(limit_ms) * 1000u;
    while (robot_now_us() < deadline) {
        // Taken before the fetch, so the time that the fetch itself needs does not delay the
        // sighting. There is no sleep between looks, as it would coarsen the time; the wait for
        // the server's reply is the only pause. With a limit of 0 no look is taken.
        const uint64_t before = robot_now_us();
        if (robot_pixel(x, y) == rgb) return before;
    }
    return 0;
}

bool robot_wait_screen(const std::vector<uint32_t>& want, int limit_ms, std::string& why) {
    return robot_wait_area(0, 0, 640, 480, want, limit_ms, why);
}

bool robot_wait_area(int x, int y, int width, int height, const std::vector<uint32_t>& want, int limit_ms,
                     std::string& why) {
    const long deadline = robot_now_ms() + limit_ms;
    for (;;) {
        // The screen is compared at least once, even with a limit of 0, and the message describes
        // the last comparison.
        const std::vector<uint32_t> got = robot_screenshot_area(x, y, width, height);
        size_t differing = 0;
        size_t first = 0;
        for (size_t i = 0; i < got.size() && i < want.size(); ++i)
            if (got[i] != want[i] && differing++ == 0) first = i;
        // A `want` of another size never matches, even if all the pixels compared agree.
        if (differing == 0 && got.size() == want.size()) return true;
        if (robot_now_ms() > deadline) {
            char text[160];
            // The index is turned back into screen coordinates: for an area at (10,20), 100 wide,
            // index 250 is (60,22).
            const auto w = static_cast<size_t>(width);
            std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%zu,%zu): %06X instead of %06X", differing,
                          x + first % w, y + first / w, got[first], first < want.size() ? want[first] : 0u);
            why = text;
            return false;
        }
        robot_sleep_ms(50);
    }
}

std::vector<uint32_t> robot_read_frame(const std::string& path) {
    const std::vector<uint8_t> bytes = robot_read_file(path);
    // Exactly 921600 bytes; a file that cannot be opened reads as empty and ends here too.
    if (bytes.size() != 640u * 480u * 3u) robot_give_up("not a 640x480 frame: " + path);
    std::vector<uint32_t> frame(640 * 480);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    return frame;
}

void robot_write_frame(const std::string& path, const std::vector<uint32_t>& frame) {
    std::ofstream out(path, std::ios::binary);
    for (const uint32_t p : frame) {
        // Each conversion keeps the low 8 bits, so 0x123456 is written as 12, 34, 56, the order
        // robot_read_frame expects.
        const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
}

std::vector<uint8_t> robot_read_file(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty vector,
    // the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
