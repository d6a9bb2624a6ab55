// The machine's answers for the station state (machine_state.h), as a
// backend gives them (backend.h): the screen and the scaling of the picture,
// the sound device, the printer port of the trigger, real-time priority.
#pragma once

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
    std::string server;        // the sound server it plays through ("PipeWire 0.3.65"); "" for none known
    int rate_hz = 0;
    int buffer_samples = 0;
    uint64_t lead_us = 0;      // a change of tone is heard this long after it is asked for
    std::string problem;       // why an output asked for (PPTB_SOUND) gives no sound; "" else
    // Whether a tone's count runs from when it is heard, as the output
    // reports it. SDL's drivers report nothing of it: there the count runs
    // from when SDL asked for the tone's samples, and the tone is heard
    // late_us later (as the sound server measured SDL's stream; -1 when
    // nothing measured it).
    bool timed = true;
    int64_t late_us = -1;
};

// The clock that times the keys: the display server's stamps of the key
// events where it gives them and its clock was found to be the program's
// (key_clock.h), otherwise when the program takes each key in.
struct key_clock_state {
    bool stamps = false;          // the display server stamps each key event with its clock
    bool checked = false;         // that clock was checked against the program's
    int64_t off_us = 0;           // how far off the check found it
    bool server = false;          // so the keys are timed by the server's stamps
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
