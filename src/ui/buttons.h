// Buttons: the raised, bevelled button with a caption of one or two lines,
// and the click test with its pressed and released feedback.
#pragma once

#include <cstdint>
#include <string>

// Draws a raised button over (x, y)-(x + w, y + h) with the first 50
// characters of the caption; split > 0 starts a second line at that
// character (counted from 1).
void draw_button(int x, int y, int w, int h, const std::string& caption, uint8_t fill_colour,
                 uint8_t text_colour, uint8_t split);
// True once a left-button press over the button ends with every button
// released over it; returns at once when no such press is under way.
bool button_clicked(int x, int y, int w, int h, uint16_t mask);

// ---- the toolkit's own ----

// Sinks a raised button: its face moves one pixel right and down.
void draw_button_pressed(int x, int y, int w, int h);
// Raises a sunken button: its face moves back one pixel left and up.
void draw_button_released(int x, int y, int w, int h);
