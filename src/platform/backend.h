// What a machine below the platform front must provide. Two machines exist,
// chosen at link time: sdl (the real one) and sim (the simulated one of the
// tests). Nothing above the platform calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
void backend_present();       // shows compose_frame's picture
uint64_t backend_refresh_interval_us();

// Fonts and drivers: whether registering the built-in images may fail.
bool backend_registration_works(const char* image_name);
unsigned long backend_max_avail();

// Sound.
void backend_tone(unsigned hz);  // 0 = silence

// Printer port data lines.
bool backend_port_present();
void backend_port_write(uint8_t value);

// Console.
void backend_console_write(const std::string& utf8_line);
bool backend_console_read(std::string& utf8_line);

// Files: the write primitive (false and errno-style error number on failure).
bool backend_file_write(int fd, const void* data, size_t n, int& io_error);

[[noreturn]] void backend_halt(int code);
