/*
 * Answers questions about the station, mostly by passing them straight to the backend. The file
 * and font answers are worked out here, by trying the open or the search itself.
 */
#include "platform/machine_state.h"

#include "platform/backend.h"
#include "platform/font_places.h"
#include "base/directories.h"
#include "base/files.h"
#include "platform/screen.h"
#include "platform/text.h"

display_state machine_display() { return backend_display_state(); }
sound_state machine_sound() { return backend_sound_state(); }

std::string sound_late_text(const sound_state& s) {
    if (s.late_us < 0) return "an unknown time";
    // Rounds to the nearest tenth: 4649 gives 46, so "4.6 ms"; 4650 gives 47, so "4.7 ms".
    const long long tenths = (s.late_us + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " ms";
}
port_state machine_port() { return backend_port_state(); }
key_clock_state machine_key_clock() { return backend_key_clock_state(); }
realtime_state machine_realtime() {
    // The order must match the fields of realtime_state: all are bool, so a swap would still
    // compile.
    return {backend_realtime_allowed(), backend_realtime_on(), backend_realtime_turned_off(), backend_memory_lockable(),
            backend_memory_locked()};
}

void raise_priority() { backend_priority_raise(); }

void machine_random_bytes(void* bytes, size_t n) { backend_random_bytes(bytes, n); }

bool machine_file_writable(const char* name) {
    if (backend_file_write_protected(name)) return false;
    data_file f;
    const int error = file_open_existing(f, name, 1, file_access::read_write);
    // A missing file is not created; the directory answers for it. Other open errors count as not
    // writable.
    if (error == io_file_not_found) return directory_writable(".");  // could it be made?
    if (error != 0) return false;
    file_try_close(f);
    return true;
}

bool machine_font3_found(std::string& place) {
    if (graph.open) {
        place = sans_serif_font_loaded() ? sans_serif_font_place() : std::string();
        return !place.empty();
    }
    const bool found = find_sans_serif_font("");
    // Copied out before fonts_reset, which runs whether or not the search succeeded.
    place = sans_serif_font_place();
    fonts_reset();
    return found;
}
