// The robot: drives a program on an X server the way a person at the
// keyboard and the mouse would, through XTest, and looks at the screen
// through screenshots of the root window. Used by the real-window tests and
// by the benchmarks. Every wait has a time limit; times are on
// CLOCK_MONOTONIC.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// ---- time ----
long robot_now_ms();
uint64_t robot_now_us();
void robot_sleep_ms(int ms);
void robot_sleep_until_us(uint64_t deadline_us);

// ---- verdicts ----
extern int robot_failures;
// Prints the reason and the program's output so far, kills the program
// and ends the robot with exit code 1.
[[noreturn]] void robot_give_up(const std::string& why);
// Counts a failed check and goes on.
void robot_check(bool ok, const std::string& what);

// ---- the X server ----
// Connects to DISPLAY and checks for XTest; false with a line when it cannot.
bool robot_connect();
void robot_disconnect();

// ---- priority ----
// Puts the robot at real-time priority (SCHED_FIFO `level`) with its memory
// locked, bounded in time: the kernel ends it (SIGKILL past the hard limit)
// if it ever runs max_busy_ms of CPU without blocking. Programs it starts
// run at normal priority, and cannot take real-time priority themselves
// (no CAP_SYS_NICE, no RLIMIT_RTPRIO), as at a station without a limits.d
// entry; one that could is not started (it exits 125 with a line). False
// with a line when the system refuses, the robot then at normal priority
// (also when only its memory could not be locked).
bool robot_take_realtime(int level, int max_busy_ms = 2000);

// ---- the program ----
// Starts `path` with the arguments in `dir` (empty: the robot's own
// directory); its standard output comes to the robot line by line.
void robot_start(const std::string& path, const std::vector<std::string>& args = {}, const std::string& dir = "");
// The next line of the program's output, or false when none came in time.
bool robot_next_line(std::string& line, int limit_ms);
// Waits for the line `want`; lines of another first word are passed over, a
// different line of the same first word gives up.
void robot_expect(const std::string& want, int limit_ms = 5000);
// Waits for the program to end; its exit code, or gives up after the limit.
int robot_wait_exit(int limit_ms);
pid_t robot_program();

// ---- keyboard and mouse ----
unsigned robot_keycode(unsigned long keysym);
void robot_key(unsigned keycode, bool down);
// Press and release, 20 ms each.
void robot_tap(unsigned keycode);
void robot_tap_sym(unsigned long keysym);
// Types letters, digits, blanks and the punctuation of an ASCII keyboard,
// and '\r' as Enter; capitals with the left SHIFT key held.
void robot_type(const std::string& ascii);
// Maps a spare keycode to `keysym`, for characters the server's keymap
// lacks (such as ü); returns the keycode.
unsigned robot_map_spare_key(unsigned long keysym);
// The keycodes of the two SHIFT keys (sent one at a time: a keysym may
// press both on some servers).
unsigned robot_left_shift();
unsigned robot_right_shift();
void robot_move(int x, int y);
void robot_button(unsigned button, bool down);
// Move, press the left button, release 60 ms later.
void robot_click(int x, int y);

// ---- the screen ----
// 640x480 pixels of 0xRRGGBB from the top left of the root window.
std::vector<uint32_t> robot_screenshot();
// The size of the root window, and any area of it.
void robot_screen_size(int& width, int& height);
std::vector<uint32_t> robot_screenshot_area(int x, int y, int width, int height);
// One pixel, fetched alone (fast enough to watch for a stimulus).
uint32_t robot_pixel(int x, int y);
// Polls one pixel until it has `rgb`; the time it was first seen (µs), or 0
// when the limit passed.
uint64_t robot_wait_pixel(int x, int y, uint32_t rgb, int limit_ms);
// Polls until the screen equals `want` (640x480); false after the limit,
// with the number of differing pixels and the first of them in `why`.
bool robot_wait_screen(const std::vector<uint32_t>& want, int limit_ms, std::string& why);
// The same for an area of the screen; `want` holds width x height pixels.
bool robot_wait_area(int x, int y, int width, int height, const std::vector<uint32_t>& want, int limit_ms,
                     std::string& why);
// A frame file of the simulated machine: 640x480 pixels of 3 bytes R, G, B.
std::vector<uint32_t> robot_read_frame(const std::string& path);
void robot_write_frame(const std::string& path, const std::vector<uint32_t>& frame);

// ---- files ----
std::vector<uint8_t> robot_read_file(const std::string& path);
