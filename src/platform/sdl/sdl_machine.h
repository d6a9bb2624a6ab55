// State shared by the files of the SDL machine. Not for the front.
#pragma once

#include <SDL.h>

#include <cstdint>

// Sleeps until the clock (backend_now_us) reaches wake_us (clock.cpp).
void sdl_sleep_until_us(uint64_t wake_us);

// The display (display.cpp).
bool sdl_display_is_open();
SDL_Window* sdl_window();
void sdl_toggle_full_screen();
// Creates the window, covering the screen, and its renderer.
bool sdl_create_window();
// Puts the picture where the scaling wants it in the window as it is now
// (after it was made, switched or resized).
void sdl_place_picture();
// The program pixel under a point of the window, in its coordinates.
void sdl_window_to_picture(int window_x, int window_y, int& x, int& y);

// Hands one SDL event to the front's keyboard and mouse (events.cpp).
void sdl_take_event(const SDL_Event& event);
// Takes the events already in SDL's queue, without asking the system for
// more; true when there were any.
bool sdl_take_queued_events();
// The window is gone: forget what was known of its connection.
void sdl_events_window_closed();

// The tone's audio device (audio.cpp). Opening is tried once; without a
// device every tone is silent.
void sdl_audio_open();
void sdl_audio_close();
// Clock time (backend_now_us) at which the audio callback first rendered
// the tone last started from silence or retuned; 0 before any. For the
// benchmarks.
uint64_t sdl_tone_rendered_us();
// Sample rate and buffer length of the open device, 0 when there is none.
int sdl_audio_rate_hz();
int sdl_audio_buffer_samples();
