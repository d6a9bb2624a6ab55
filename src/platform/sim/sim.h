// The simulated machine of the tests: a virtual clock, a script of timed
// input, and records of everything that leaves the machine.
//
// Time passes only in the simulation: a delay moves the clock to its
// deadline, a poll costs one microsecond, an idle poll jumps ahead by up to
// 1 ms or to the next scripted event. Long waits cost no real time. When the
// program waits and the script holds nothing more, sim_stall is thrown
// instead of hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Thrown by halt(code): the program has ended.
struct sim_halt {
    int code;
};

// Thrown when the program waits for input that the script will never give,
// or when the virtual clock passes the time limit.
struct sim_stall : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct sim_options {
    bool display = true;        // a screen can be opened at all
    int display_failures = 0;   // so many opens fail before one succeeds
    bool mouse = true;
    bool port = true;
    std::vector<std::string> failing_images;  // "TRIP", "LITT", "EGAVGA"
    std::vector<std::string> console_input;   // UTF-8 lines, then end of input
    unsigned long max_avail = 64ul << 20;
    long long disk_free_bytes = -1;           // -1: unlimited
    uint64_t start_time_of_day_ms = 10ull * 3600 * 1000;  // 10:00:00.00
    uint16_t year = 2026, month = 12, day = 22, day_of_week = 2;
    uint64_t stall_after_ms = 60000;          // idle with an empty script
    uint64_t time_limit_ms = 3600000;         // virtual time of one run
    uint64_t refresh_interval_us = 16667;
    uint64_t present_us = 0;                  // virtual time one present takes before its frame is shown
    bool reports_shown = false;               // the display reports when each frame was shown
    bool on_refresh = false;                  // as PPTB_VSYNC=on: frames shown at the refreshes, reported
    bool keep_shown = false;                  // keep what each present shows (sim_shown_frame, sim_shown)
    long lock_wait_ms = -1;                   // real time a lock waits at most; -1: as the program asks
    // What the station state finds (machine_state.h).
    int screen_width = 640, screen_height = 480;  // the screen the picture is scaled to
    bool scale_fit = false;                   // as PPTB_SCALE=fit
    bool sound = true;                        // a sound device
    bool port_denied = false;                 // with port false: the port is there, without access
    bool realtime_allowed = false;            // raise_priority may give real-time priority
    bool realtime_on = false;                 // already on at the start, as after raise_priority
    bool realtime_turned_off = false;         // as PPTB_REALTIME=off
    bool memory_lockable = true;              // at real-time priority the memory is locked too
    std::vector<std::string> write_protected; // files that cannot be written
    uint64_t tone_latency_us = 0;             // from the time a tone is asked for to its being heard
    bool sound_timed = true;                  // the output says when a tone is heard (not SDL's drivers)
    int64_t sound_late_us = -1;               // without: how late, as measured; -1 unmeasured
    std::string sound_problem;                // why an output asked for gives no sound (sound false)
    std::string sound_server;                 // the sound server it plays through, "" for none
    std::vector<std::string> data_dirs;       // the program's installed data (none)
    // As an X server: every SHIFT press is stamped with the display server's
    // 32-bit millisecond clock when it is scripted (reaches the server), and
    // the program may take it in later (after a freeze). The server's clock
    // reads server_clock_start_us (CLOCK_MONOTONIC) at the sim's time 0, plus
    // server_clock_off_us: a clock off by more than 1 ms times no keys.
    bool key_stamps = false;
    uint64_t server_clock_start_us = 3600000000;
    int64_t server_clock_off_us = 0;
};

// A fresh machine: every part of the platform back to its start state.
void sim_start(const sim_options& options = {});

uint64_t sim_now_us();
uint64_t sim_now_ms();

// ---- the script ----

enum class sim_input { key_char, key_extended, shift_down, shift_up, mouse_move, mouse_down, mouse_up, inspect, freeze };

struct sim_event {
    sim_input kind;
    int a = 0;  // character, scan code, shift flag, x, button bit, milliseconds
    int b = 0;  // y; a SHIFT press: how long before its time the server stamped it (us)
};

sim_event sim_key(uint8_t cp437);
sim_event sim_extended(uint8_t scan);
sim_event sim_shift_down(uint8_t flag);  // right_shift_flag or left_shift_flag
sim_event sim_shift_up(uint8_t flag);
// A SHIFT press that the display server stamped stamped_before_us before
// the time it is scripted at, where the program gets it (with key_stamps).
sim_event sim_shift_down_stamped(uint8_t flag, uint64_t stamped_before_us);
sim_event sim_move(int x, int y);
sim_event sim_button_down(uint16_t bit);
sim_event sim_button_up(uint16_t bit);
// A busy machine: from the event's time the program does not run for
// length_ms. The poll, wait or present it is in (or next makes) returns no
// earlier than then; input that arrives meanwhile is seen at the end. A
// freeze that falls on the moment a frame is shown, or on a write to the
// port, holds the program up after the frame was shown (the lines rose) and
// before the hand-off (the write) returns.
sim_event sim_freeze(uint64_t length_ms);

struct sim_step {
    uint64_t offset_ms;
    sim_event event;
};

// At an absolute virtual time.
void sim_at(uint64_t time_ms, const sim_event& event);
void sim_at(uint64_t time_ms, const std::vector<sim_step>& steps);  // offsets from time_ms
// Types code page 437 text, one key every gap_ms from time_ms.
void sim_type(uint64_t time_ms, const std::string& cp437, uint64_t gap_ms = 20);
// Move to (x, y), press the left button 10 ms later, release 50 ms after that.
void sim_click(uint64_t time_ms, int x, int y, uint16_t bit = 1);

// Relative to an onset the program produces. Groups wait in order: each
// onset starts the first group still waiting for that kind of onset.
constexpr int sim_any_colour = -1;
void sim_after_fill(int colour, const std::vector<sim_step>& steps);  // full-screen fill
void sim_after_tone(const std::vector<sim_step>& steps);              // a tone starts from silence (offsets from when it is heard)
void sim_after_trigger(const std::vector<sim_step>& steps);           // the port's lines go to 255 from another level
// A SHIFT press of `hold_ms` starting `after_ms` after the onset.
std::vector<sim_step> sim_shift_press(uint8_t flags, uint64_t after_ms, uint64_t hold_ms = 80);

// Runs `look` at that virtual time, from inside whatever wait the program is
// in: a test looks at the screen or the files as they are at that moment.
void sim_inspect(uint64_t time_ms, std::function<void()> look);

bool sim_script_done();  // nothing scripted is left

// ---- what left the machine ----

struct sim_tone_record {
    uint64_t time_us;  // when it is heard
    unsigned hz;  // 0: silence
};
struct sim_port_record {
    uint64_t time_us;
    uint8_t value;
};
struct sim_fill_record {
    uint64_t time_us;
    int colour;
};
struct sim_present_record {
    uint64_t started_us;   // the hand-off begins
    uint64_t shown_us;     // the frame is on the display
    uint64_t returned_us;  // the hand-off returns (on the refresh: before it is shown)
    uint64_t refresh;      // the refresh it was shown at (0: not on the refresh)
};

const std::vector<sim_tone_record>& sim_tones();
const std::vector<sim_port_record>& sim_port_writes();
const std::vector<sim_fill_record>& sim_fills();
const std::vector<std::string>& sim_console_output();  // UTF-8 lines
int sim_presents();
const std::vector<sim_present_record>& sim_present_log();
// Runs `look` for each frame as it is handed over (the frame is then what
// the display will show at r.shown_us), until replaced; an empty function
// stops it.
void sim_on_shown(std::function<void(const sim_present_record&)> look);
int sim_polls();          // looks for input (pumps and input waits)
int sim_display_opens();  // attempts to open the screen
bool sim_display_is_open();

// The frame: palette indices, and RGB as the display shows it.
uint8_t sim_pixel(int x, int y);
uint32_t sim_rgb(int x, int y, bool with_pointer = false);
std::vector<uint8_t> sim_frame();  // 640 x 480 palette indices
// With sim_options::keep_shown: the frame as the last present handed it to
// the display (empty before the first): what the person sees, where
// sim_frame is what has been drawn.
std::vector<uint8_t> sim_shown_frame();
// Every present that changed what is shown: its time and a hash of the frame
// (palette indices), so two runs can be compared for what a person saw when.
struct sim_shown_record {
    uint64_t time_us;
    uint64_t frame_hash;
    bool operator==(const sim_shown_record&) const = default;
};
const std::vector<sim_shown_record>& sim_shown();
bool sim_save_png(const std::string& path, bool with_pointer = true);
// A part of the frame as a PNG file: width x height pixels from (left, top).
bool sim_save_png_area(const std::string& path, int left, int top, int width, int height, bool with_pointer = false);
// Reads an 8-bit RGB or RGBA PNG file (not interlaced) as 0xRRGGBB pixels,
// row by row, the alpha left out; false when the file is not one.
bool sim_read_png(const std::string& path, int& width, int& height, std::vector<uint32_t>& rgb);
// The same for the bytes of such a file.
bool sim_decode_png(const std::string& bytes, int& width, int& height, std::vector<uint32_t>& rgb);
// The frame as raw R, G, B bytes (640 x 480 x 3), as the real-window tests
// compare it with a screenshot.
bool sim_save_frame(const std::string& path, bool with_pointer = true);

// ---- file faults ----
// Every file system call of the program is one file operation. The sim can
// make one of them fail below the platform front, as a failing disk would;
// the file itself is then left as that failure leaves it.

// The kinds: open (a file or a directory opened or made), read (a file's
// bytes or a directory's names), write, seek, stat (a file or a path looked
// at: fstat, stat, lstat, realpath, access, and an open descriptor made
// blocking), truncate, flush, rename (and link), close, lock, chmod (the
// permission bits or the owner), remove.
enum class sim_file_op { any, open, read, write, seek, stat, truncate, flush, rename, close, lock, chmod, remove };

enum class sim_file_error {
    disk_full,      // ENOSPC (a lock: ENOLCK)
    io_error,       // EIO
    access_denied,  // EACCES (a lock: held by another station)
    short_write,    // a write stores half of its bytes and the disk is full
                    // from then on; any other operation: EIO
    killed,         // the process ends at once (exit code 137, as after
                    // kill -9), just before the operation; only for a
                    // body run in a child process (process_support.h)
};

// The nth operation of kind `op` from now on (1: the next one) fails with
// `error`; when `persistent`, every later one of that kind fails too.
void sim_fail_file_op(long nth, sim_file_error error, sim_file_op op = sim_file_op::any, bool persistent = false);
long sim_file_ops(sim_file_op op = sim_file_op::any);  // operations since sim_start
bool sim_file_fault_hit();                             // the planned fault has happened
sim_file_op sim_failed_file_op();                      // the kind of the first one that failed
// Another user who may write the lab acts just before the program's next
// rename or link (a new file swapped for something else at its name): `act`
// is called once with the two names, then the call goes on.
void sim_before_rename(std::function<void(const char* from, const char* to)> act);
// The lab on a file system without hard links (FAT): every link fails as
// vfat fails it (EPERM), until sim_start.
void sim_files_without_links(bool without);

// Runs a program body on the machine; returns its exit code (from halt), or
// -1 when it returned without halting.
template <class F>
int sim_run(F&& body) {
    try {
        body();
    } catch (const sim_halt& h) {
        return h.code;
    }
    return -1;
}
