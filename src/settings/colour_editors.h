// The colour settings editors: the four shades of each setting of the colour
// shade test (colors.dat) and the signal colour of each setting of the
// colour reaction-time test (color.dat), with live previews. Keyboard only.
#pragma once

// Edits shade_settings, settings 1 to 3 in turn (Esc goes on), then
// rewrites colors.dat. The screen keeps the editor's last picture.
void edit_shade_settings();
// Edits rt_colour_settings the same way, then rewrites color.dat.
void edit_rt_colour_settings();

// The value box of shade editor.item + 1 of setting editor.setting, its left
// edge at x: component patches, the selected one framed, arrow buttons and
// the three levels. Leaves the thick line style set.
void draw_shade_control(int x);
// The box above the selected shade and that shade's swatch, redrawn.
void show_shade();
// Swatch of shade k (1..4) of setting editor.setting: its palette entry set
// to the shade's levels, then the bar in that entry.
void draw_shade_swatch(int k);

// The value box of rt_colour_settings[editor.setting] at x, without the Left
// and Right button faces.
void draw_rt_colour_control(int x);
