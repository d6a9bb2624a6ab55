// Text output of the graphics library (fonts 0 to 3). Internal to the front.
#pragma once

#include <string>

// Loads font 3 from `directory` (empty = current directory); false when its
// file is missing, unreadable or corrupt, in which case font 3 draws as font
// 0 at size 1.
bool load_sans_serif_font(const std::string& directory);
// Forgets font 3 (fonts_reset of font_places.h forgets its place too).
void sans_serif_font_unload();
// Whether font 3 is loaded now.
bool sans_serif_font_loaded();

// File name of font 3 in the driver-and-font directory.
extern const char* const sans_serif_font_file;
