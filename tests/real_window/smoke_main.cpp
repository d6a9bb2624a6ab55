// A small program on the real machine for the window test. It opens the
// screen, draws known colours (some through changed palette registers and
// entries), then reports on standard output every key read, every change of
// the SHIFT flags and every change of the mouse status, until Esc. The key
// "t" starts a 1000 Hz tone, "s" stops it.
#include "platform/platform.h"
#include "platform/sdl/sdl_machine.h"

#include <cstdio>

int main() {
    if (register_bgi_font(&triplex_font_image) < 0 || register_bgi_font(&small_font_image) < 0 ||
        register_bgi_driver(&egavga_driver_image) < 0) {
        std::printf("registration failed\n");
        return 4;
    }
    int driver = 0;
    int mode = 0;
    init_graph(driver, mode, "");
    if (const int result = graph_result(); result != gr_ok) {
        std::printf("graph_result %d\n", result);
        return 3;
    }
    uint16_t button_count = 0;
    const bool mouse = mouse_driver_reset(button_count);

    set_fill_style(solid_fill, 1);
    bar(0, 0, get_max_x(), get_max_y());
    set_fill_style(solid_fill, 14);
    bar(100, 100, 199, 199);
    set_fill_style(solid_fill, 3);
    bar(300, 100, 399, 199);
    set_rgb_palette(3, 63, 0, 63);  // entry 3 shows register 3, now magenta
    set_fill_style(solid_fill, 5);
    bar(450, 100, 549, 199);
    set_palette(5, 60);  // entry 5 now shows register 60, light red
    set_color(15);
    rectangle(100, 300, 549, 399);
    flush_display();

    std::printf("audio %d\n", sdl_audio_rate_hz());
    std::printf("ready mouse %d\n", mouse ? 1 : 0);
    std::fflush(stdout);

    uint8_t last_shift = 0;
    uint16_t last_buttons = 0;
    uint16_t last_x = 0xFFFF;
    uint16_t last_y = 0xFFFF;
    for (;;) {
        if (key_pressed()) {
            const uint8_t key = read_key();
            std::printf("key %d\n", key);
            std::fflush(stdout);
            if (key == 27) break;
            if (key == 't' || key == 's') {
                const unsigned hz = key == 't' ? 1000 : 0;
                if (hz) sound(hz);
                else no_sound();
                std::printf("tone %u\n", hz);
                std::fflush(stdout);
            }
        }
        if (const uint8_t shift = shift_flags(); shift != last_shift) {
            last_shift = shift;
            std::printf("shift %d\n", shift);
            std::fflush(stdout);
        }
        uint16_t buttons = 0;
        uint16_t x = 0;
        uint16_t y = 0;
        mouse_driver_status(buttons, x, y);
        if (buttons != last_buttons || x != last_x || y != last_y) {
            last_buttons = buttons;
            last_x = x;
            last_y = y;
            std::printf("mouse %d %d %d\n", buttons, x, y);
            std::fflush(stdout);
        }
    }
    close_graph();
    std::printf("bye\n");
    halt(0);
}
