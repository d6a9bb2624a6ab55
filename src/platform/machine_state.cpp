#include "machine_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend.h"
#include "screen.h"
#include "text.h"

display_state machine_display() { return backend_display_state(); }
sound_state machine_sound() { return backend_sound_state(); }
port_state machine_port() { return backend_port_state(); }
realtime_state machine_realtime() { return backend_realtime_state(); }

bool machine_file_writable(const char* name) {
    if (backend_file_write_protected(name)) return false;
    struct stat st;
    if (::stat(name, &st) != 0) return ::access(".", W_OK) == 0;
    if (!S_ISREG(st.st_mode)) return false;
    const int fd = ::open(name, O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool machine_font3_found() {
    if (graph.open) return sans_serif_font_loaded();
    const bool found = load_sans_serif_font("");
    fonts_reset();
    return found;
}
