// What a machine below the platform front must provide. Two machines exist,
// chosen at link time: sdl (the real one) and sim (the simulated one of the
// tests). Nothing above the platform calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/backend_files.h"
#include "platform/machine_answers.h"
#include "platform/picture.h"

// Time. Monotonic microseconds since an arbitrary start.
uint64_t backend_now_us();
// Waits until the clock reaches `deadline_us`, taking input meanwhile.
void backend_wait_until(uint64_t deadline_us);
// Takes the input that has arrived; true when anything new arrived.
bool backend_pump();
// Waits at most timeout_us for input to arrive, then takes it.
void backend_wait_input(uint64_t timeout_us);
// Local time of day (microseconds since midnight) when the clock was at 0,
// and the local date.
uint64_t backend_time_of_day_at_zero_us();
void backend_date(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week);

// Display.
// Told of every fill that covers the whole screen (the sim takes it as a
// stimulus onset for scripted answers).
void backend_note_full_screen_fill(int colour);
bool backend_open_display();  // false when no screen can be shown
void backend_close_display();
// When a presented frame was shown, as the display reports it: shown_us on
// the clock of backend_now_us, with the display's refresh counter; shown_us
// is 0 when the display reports no time (the front then takes the time just
// before the hand-off).
struct frame_shown {
    uint64_t shown_us = 0;
    uint64_t refresh = 0;
};
// Shows the picture the front hands over (picture.h; composed with
// compose_frame or compose_rows). At once: returns when it is handed over,
// with its report where the display gives one at once. With frames on the
// refresh it is shown at the first refresh it can make, and the present
// returns without waiting for that; backend_frame_shown waits for its report.
// A machine that shows the picture again on its own (a window uncovered)
// takes it from current_picture (display.h).
frame_shown backend_present(const picture& shown);
// The report of the last present whose report comes later: waits until the
// display has shown it (a refresh or two at most on the refresh); shown_us 0
// when the display reports no time.
frame_shown backend_frame_shown();
// Whether the display reports when a frame was shown only after the present
// returns (backend_frame_shown waits for it): with frames on the refresh, and
// at once where the display's report comes by itself.
bool backend_frames_reported_later();
// The display's refresh interval (measured where frames go on the refresh).
uint64_t backend_refresh_interval_us();
// Whether every frame is presented on the display's refresh (PPTB_VSYNC=on).
bool backend_frames_on_refresh();
// How long before a refresh a present must begin to be shown at it.
uint64_t backend_present_lead_us();
// With frames on the refresh: the time of the first refresh at or after
// after_us, as the display's reports predict it; 0 when unknown.
uint64_t backend_next_refresh_us(uint64_t after_us);

// The program's installed data (the font-3 file), first choice first.
std::vector<std::string> backend_data_dirs();

// Fonts and drivers: whether registering the built-in images may fail.
bool backend_registration_works(const char* image_name);
unsigned long backend_max_avail();

// Sound.
// Asks for the tone to change (0 = silence) as of asked_us, the time of the
// program's timed sequence; returns when the change will be heard, or 0
// when there is no audio output.
uint64_t backend_tone(unsigned hz, uint64_t asked_us);
// When the last change planned for planned_us is really heard, as soon as
// the output knows it (it may wait a little for that).
uint64_t backend_tone_heard_us(uint64_t planned_us);

// Real-time priority. Raises the program to it, with its memory locked,
// where the station allows it and PPTB_REALTIME=off does not ask for normal
// priority; otherwise leaves it as it is.
void backend_priority_raise();
// Whether the station would allow real-time priority (looked at anew).
bool backend_realtime_allowed();
// Whether the program now runs at real-time priority (cheap: asked by every poll).
bool backend_realtime_on();
// Whether PPTB_REALTIME=off asks for normal priority on this station.
bool backend_realtime_turned_off();
// Whether the station would let the program lock its memory (no limit on
// locked memory, or CAP_IPC_LOCK).
bool backend_memory_lockable();
// Whether the program's memory is locked (the raise locked it).
bool backend_memory_locked();

// Random bytes from the operating system's generator.
void backend_random_bytes(void* bytes, size_t n);

// Printer port data lines.
bool backend_port_present();
void backend_port_write(uint8_t value);

// Console.
void backend_console_write(const std::string& utf8_line);
bool backend_console_read(std::string& utf8_line);

[[noreturn]] void backend_halt(int code);

// What the machine can do, for the station state (machine_answers.h). The
// display is looked at without opening a window when none is open.
display_state backend_display_state();
sound_state backend_sound_state();
// The clock of the keys: of the open screen, or without one what opening
// it would give (its clock checked anew).
key_clock_state backend_key_clock_state();
port_state backend_port_state();
// Whether the machine forbids writing `name` beyond what the file system
// says (the sim's write-protected files).
bool backend_file_write_protected(const char* name);
