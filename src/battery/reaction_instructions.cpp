/*
 * Draws text over the current screen in the current colour, so callers clear and choose the colour
 * beforehand; centred justification and the sans serif font remain set afterwards, and callers
 * reset what they need.
 */
#include "battery/reaction_instructions.h"

#include "platform/platform.h"

void draw_reaction_instructions(const char* title, const char* first_line) {
    set_text_justify(center_text, top_text);
    set_text_style(default_font, 0, 2);
    out_text_xy(320, 30, title);
    set_text_style(sans_serif_font, 0, 0);
    out_text_xy(320, 120, first_line);
    out_text_xy(320, 135, "simultaneously press the left and the right");
    out_text_xy(320, 150, "SHIFT (\x18) keys as quickly as possible.");
    set_text_style(default_font, 0, 2);
    out_text_xy(320, 200, "NB!");
    set_text_style(sans_serif_font, 0, 0);
    out_text_xy(320, 250, "Don\xB4t press before the signal!");
}
