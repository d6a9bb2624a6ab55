// What this machine can do for the program, as the station state reports
// it: the screen and the scaling of the picture, the sound device, the
// printer port of the trigger, real-time priority, write protection of a
// file and font 3. Each answer is taken anew when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/scaling.h"

struct display_state {
    bool available = false;    // a screen can be shown
    std::string driver;        // "x11", "wayland", "kmsdrm", ... ("sim" on the sim)
    int width = 0, height = 0; // the screen (or the window) in pixels
    bool fit = false;          // PPTB_SCALE=fit asked for filling the screen
    bool full_screen = true;
    picture_place place;       // where the 640x480 picture lies on it
    // Frames: with PPTB_VSYNC=on every frame is presented on the display's
    // refresh; flip_times when the display reports when each was shown.
    bool on_refresh = false;
    bool flip_times = false;
    int refresh_millihertz = 0; // the refresh rate measured, 0 when unknown
};

struct sound_state {
    bool present = false;      // tones are heard
    std::string driver;        // "pulseaudio", "alsa", ... ; empty when none
    std::string device;        // the device's name as the system gives it
    int rate_hz = 0;
    int buffer_samples = 0;
    uint64_t lead_us = 0;      // a change of tone is heard this long after it is asked for
};

enum class port_access { ok, absent, denied, busy };

struct port_state {
    std::string device;        // "/dev/parport0"
    port_access access = port_access::absent;
};

struct realtime_state {
    bool allowed = false;      // the station would allow real-time priority
    bool on = false;           // the program runs at it now
    bool turned_off = false;   // PPTB_REALTIME=off asks for normal priority
    bool memory_lockable = false;  // the station would let the memory be locked
    bool memory_locked = false;    // the program's memory is locked now
};

display_state machine_display();
sound_state machine_sound();
port_state machine_port();
realtime_state machine_realtime();
// Raises the program to real-time priority, with its memory locked, where
// the station allows it; otherwise leaves it as it is.
void raise_priority();
// Whether a file of the current directory could be written: an existing one
// opened for writing, a missing one created there.
bool machine_file_writable(const char* name);
// Whether font 3 is there: loaded, while graphics is open; its file found
// and readable in the current directory, while graphics is closed.
// Whether font 3 is (or would be) loaded, and from which directory ("."
// for the lab's own copy).
bool machine_font3_found(std::string& place);
// Fills `bytes` with random bytes from the operating system's generator,
// for ids that must not repeat between stations.
void machine_random_bytes(void* bytes, size_t n);
// The file of font 3 ("sans.jhf").
extern const char* const sans_serif_font_file;
