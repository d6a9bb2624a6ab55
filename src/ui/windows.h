// Framed windows with a title bar, and the saving of the screen under a
// dialog so that it can be put back when the dialog closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture of a screen rectangle as get_image writes it; its size() is
// the block's size in bytes. It belongs to the dialog that saved it.
using saved_image = std::vector<uint8_t>;

// Draws a window over (x, y)-(x + w, y + h) with a 16-pixel title bar in the
// frame colour and the title centred on it in the body colour.
void draw_window(int x, int y, int w, int h, uint8_t body_colour, uint8_t frame_colour,
                 const std::string& title);
// Saves the picture of (x, y)-(x + w, y + h) into image; with too little
// memory the program ends. The caller hides the pointer first.
void save_under(int x, int y, int w, int h, saved_image& image);
// Puts a saved picture back at (x, y) with the pointer hidden around the
// copy, shows the pointer, and frees the picture.
void restore_under(int x, int y, saved_image& image);
