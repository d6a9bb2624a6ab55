// Where font 3's file is looked for. Internal to the front.
#pragma once

#include <string>

// Loads font 3 from the driver-and-font directory `directory` (empty = the
// current directory), and when it is not there from the program's installed
// data directories; false when no place has a good file (font 3 then draws
// as font 0 at size 1).
bool find_sans_serif_font(const std::string& directory);
// The directory font 3 was last loaded from by find_sans_serif_font: the
// one it was given, or an installed data directory; empty when none.
const std::string& sans_serif_font_place();
// Forgets font 3 and its place.
void fonts_reset();
