// State shared by the files of the SDL machine. Not for the front.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/posix/tone_schedule.h"

// Sleeps until the clock (backend_now_us) reaches wake_us (clock.cpp).
void sdl_sleep_until_us(uint64_t wake_us);
// Sleeps and polls of this thread end within a microsecond of their time.
void sdl_fine_timer_slack();
// Sleeps until then; on X11 input that comes meanwhile ends the sleep early
// and is taken in.
void sdl_sleep_or_take_input_until_us(uint64_t wake_us);
// Where the clock's 0 lies on CLOCK_MONOTONIC, in microseconds.
uint64_t sdl_clock_epoch_us();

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

// Frames through the X server's Present extension (present_x11.cpp): at
// once, or for PPTB_VSYNC=on on the refresh. Opening measures the refresh
// rate; false when the server has no Present.
bool sdl_x11_present_open(SDL_Window* window);
void sdl_x11_present_close();
uint64_t sdl_x11_refresh_interval_us();
// Hands width x height pixels (0x00RRGGBB, the window's size) over to be
// shown at once or at the next refresh; returns without waiting for it. At
// once only rows first_row..end_row-1 changed since the last frame. False
// when the link has failed (present_x11.cpp): the frame must be shown
// another way.
bool sdl_x11_present_show(const uint32_t* pixels, int width, int height, int first_row, int end_row, bool at_once);
// The same for a frame of one colour in the rectangle (x, y, w, h) and
// border_rgb around it.
bool sdl_x11_present_fill(uint32_t border_rgb, uint32_t rgb, int x, int y, int w, int h, int width, int height,
                          bool at_once);
// Waits until the server reports the last frame shown: when (on the clock
// of backend_now_us) and at which refresh. False when no report came, or
// the link has failed.
bool sdl_x11_frame_shown(uint64_t& shown_us, uint64_t& refresh);
// The first refresh at or after after_us (the clock of backend_now_us),
// from the server's last report.
uint64_t sdl_x11_next_refresh_us(uint64_t after_us);
// The refresh rate in thousandths of a hertz (of the open window, or of the
// screen without one); 0 when the server gives no refresh times.
int sdl_x11_measure_refresh_millihertz();

// The X server's clock against the program's (key_stamps_x11.cpp): how far
// off a round trip found the server's time stamps (key_clock.h); false when
// there is no X server to ask.
bool sdl_x11_check_key_clock(int64_t& off_us);

// Hands one SDL event to the front's keyboard and mouse (events.cpp).
void sdl_take_event(const SDL_Event& event);
// Takes the events already in SDL's queue, without asking the system for
// more; true when there were any.
bool sdl_take_queued_events();
// The window is open: the X server's key events come with their time
// stamps, and its clock is checked.
void sdl_events_window_opened();
// The window is gone: forget what was known of its connection.
void sdl_events_window_closed();

// The tone's audio output (audio.cpp). Opening is tried once; without an
// output every tone is silent.
void sdl_audio_open();
void sdl_audio_close();
// Sample rate of the open output, 0 when there is none.
int sdl_audio_rate_hz();
// How long after the asked time a tone's change is heard.
uint64_t sdl_audio_lead_us();
// How far the last onset on a PulseAudio stream was moved when the server's
// report after the sink took its frame timed it again (µs; 0 elsewhere).
int64_t sdl_audio_last_retiming_us();
// The output in a few words ("" when there is none), for the station state.
std::string sdl_sound_device_description();
