// The labelled one-line text box of the Person window and the editor that
// runs inside it.
#pragma once

#include <string>

#include "register/person_screens.h"  // extended_key

// Draws the box (x, y)-(x + 8 * width + 2, y + 14) in fill_colour with an
// outline in text_colour, the label above it and the value inside it.
void draw_field(int x, int y, int width, int fill_colour, int text_colour, const std::string& label,
                const std::string& value);
// Edits `initial` inside a box drawn by draw_field until Enter or a left
// click outside the box (the click is left to the caller); returns the text.
// Takes codes 32..162, at most width - 1 of them.
std::string edit_field(int x, int y, int width, const std::string& initial);
