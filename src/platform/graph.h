// The graphics library: a 640x480 screen of 16 colours from a programmable
// palette, with the operations the system's screens draw with.
//
// Path of a pixel from a call to the display:
//   bar(...)            -> writes palette indices into the framebuffer
//   framebuffer[y][x]   -> one byte, a palette entry 0..15
//   palette entry       -> names one of 256 colour registers (set_palette)
//   colour register     -> 6-bit red, green, blue (set_rgb_palette)
//   present             -> index -> entry -> register -> 8-bit RGB, then the
//                          mouse pointer on top, then the backend shows it.
// The conversion happens only when a frame is shown, so a palette change
// recolours everything already on the screen.
//
// The state and the drawing are in screen.h and screen.cpp, text in
// text.cpp, the start-up in graph.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph_numbers.h"

// The images that the program hands to the library before init_graph.
struct bgi_image {
    const char* name;  // "EGAVGA", "TRIP", "LITT"
    int number;        // driver 0 (detect) or font number
};
extern const bgi_image egavga_driver_image;
extern const bgi_image triplex_font_image;
extern const bgi_image small_font_image;

int register_bgi_driver(const bgi_image* image);  // >= 0, or negative on failure
int register_bgi_font(const bgi_image* image);    // font number, or negative

// Opens the screen. driver 0 asks for detection; path is the directory in
// which font files (font 3) are looked up ("" = current directory).
void init_graph(int& driver, int& mode, const std::string& path);
int graph_result();  // the last result code; reading it resets it to gr_ok
std::string graph_error_msg(int code);
void close_graph();
bool graph_is_open();
// Everything back to the state before init_graph (platform_reset).
void graphics_reset();

void clear_device();
int get_max_x();
int get_max_y();
void set_color(int colour);
int get_color();
void set_fill_style(int pattern, int colour);  // solid only
void set_line_style(int style, unsigned pattern, int thickness);
void bar(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);

void set_text_style(int font, int direction, int size);
void set_text_justify(int horiz, int vert);
void out_text_xy(int x, int y, const std::string& text);  // code page 437 bytes
int text_width(const std::string& text);
int text_height(const std::string& text);

// Saved pictures: a 4-byte header (width - 1, height - 1 as 16-bit words)
// followed by one palette index per pixel, row by row.
unsigned image_size(int x1, int y1, int x2, int y2);
void get_image(int x1, int y1, int x2, int y2, void* image);
void put_image(int x, int y, const void* image, int op);

void set_palette(int entry, int colour_register);
void set_rgb_palette(int colour_register, int red, int green, int blue);

// Largest block of memory the program may take for one picture.
unsigned long max_avail();
