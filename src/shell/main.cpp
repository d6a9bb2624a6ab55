// The program. Until the main menu exists it opens the screen, shows the
// sixteen colours and waits for Esc.
#include "platform.h"
#include "ui/graphics_start.h"

int main() {
    init_graphics();
    for (int c = 0; c < 16; ++c) {
        set_fill_style(solid_fill, c);
        bar(c * 40, 0, c * 40 + 39, get_max_y());
    }
    set_color(15);
    set_text_justify(center_text, center_text);
    set_text_style(triplex_font, 0, 0);
    out_text_xy(320, 200, "pptb");
    set_text_style(default_font, 0, 0);
    out_text_xy(320, 240, "Esc ends the program");
    while (read_key() != 27) {
    }
    close_graph();
    halt(0);
}
