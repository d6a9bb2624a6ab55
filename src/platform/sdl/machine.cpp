// What else the real machine answers: built-in images always register, the
// memory for pictures is plentiful, and the program's end.
#include "platform/backend.h"
#include "platform/sdl/sdl_machine.h"

#include <cstdio>
#include <cstdlib>

void backend_note_full_screen_fill(int) {}

bool backend_registration_works(const char*) { return true; }

unsigned long backend_max_avail() { return 64ul * 1024 * 1024; }

void backend_halt(int code) {
    backend_tone(0, backend_now_us());
    sdl_audio_close();
    backend_close_display();
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

bool backend_file_write_protected(const char*) { return false; }
