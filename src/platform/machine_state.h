// What this machine can do for the program, as the station state reports
// it: the screen and the scaling of the picture, the sound device, the
// printer port of the trigger, real-time priority, write protection of a
// file and font 3. Each answer is taken anew when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/machine_answers.h"

display_state machine_display();
sound_state machine_sound();
// How late a tone is heard after its count starts on an output that does
// not time it (sound_state::timed false): "4.6 ms", or "an unknown time"
// when nothing measured it.
std::string sound_late_text(const sound_state& s);
port_state machine_port();
realtime_state machine_realtime();
key_clock_state machine_key_clock();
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
