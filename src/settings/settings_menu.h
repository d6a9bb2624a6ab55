// The Settings screen: one button for each of the five settings editors and
// a Back button. Driven by the mouse alone.
#pragma once

#include <cstdint>

// Runs the screen until Back, then leaves the main menu on the display.
void settings_menu();
// The whole Settings screen, pointer shown.
void draw_settings_menu();
// Opens editor n: 1 colour shades, 2 speed, 3 pitch, 4 reaction colour,
// 5 reaction tone; any other n does nothing.
void edit_settings(uint8_t n);
