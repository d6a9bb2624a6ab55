// Draws the program's icon on the simulated machine with its own graphics
// library: the name in the heading font over the four shades of the shade
// test (the example settings of a new lab) and the two SHIFT keys.
//   pptb_icon FILE.png    a 128 x 128 PNG file
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "settings/example_settings.h"
#include "settings/settings_tables.h"
#include "platform/sim/sim.h"
#include "ui/buttons.h"
#include "ui/graphics_start.h"

namespace {
constexpr int size = 128;

void draw_icon() {
    init_graphics();
    example_settings();
    set_fill_style(solid_fill, 7);
    bar(0, 0, size - 1, size - 1);
    set_color(0);
    rectangle(0, 0, size - 1, size - 1);

    set_color(4);
    set_text_style(triplex_font, 0, 0);
    set_text_justify(center_text, top_text);
    out_text_xy(size / 2, 6, "pptb");

    // The shades of setting 1, as the shade test shows them.
    const shade_setting& shades = shade_settings[1];
    for (int i = 1; i <= 4; ++i) {
        set_rgb_palette(stimulus_colours[i], shades.red[i - 1], shades.green[i - 1], shades.blue[i - 1]);
        set_palette(stimulus_colours[i], stimulus_colours[i]);
        set_fill_style(solid_fill, stimulus_colours[i]);
        const int left = 12 + 26 * (i - 1);
        bar(left, 42, left + 23, 86);
    }
    set_color(0);
    rectangle(11, 41, 12 + 26 * 3 + 24, 87);

    // The two answer keys.
    set_text_style(default_font, 0, 0);
    draw_button(12, 96, 44, 22, "\x18", 8, 15, 0);
    draw_button(size - 12 - 44, 96, 44, 22, "\x18", 8, 15, 0);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pptb_icon FILE.png\n");
        return 2;
    }
    sim_start({});
    sim_run(draw_icon);
    if (!sim_save_png_area(argv[1], 0, 0, size, size)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
