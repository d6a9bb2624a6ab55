/*
 * Paints the main menu in layers: background first, then the buttons, and the pointer last, so
 * that no drawing runs over it. The buttons can also be repainted alone, which leaves background
 * and pointer untouched.
 */
#include "ui/main_menu_screen.h"

#include "platform/platform.h"
#include "ui/buttons.h"
#include "ui/mouse.h"

void draw_main_menu_buttons() {
    // The closing 0 is the split: each caption stays on one line.
    draw_button(main_menu_x, main_menu_person_y, main_menu_w, main_menu_h, "Person", 8, 15, 0);
    draw_button(main_menu_x, main_menu_settings_y, main_menu_w, main_menu_h, "Settings", 8, 15, 0);
    draw_button(main_menu_x, main_menu_testing_y, main_menu_w, main_menu_h, "Testing", 8, 15, 0);
    draw_button(main_menu_x, main_menu_information_y, main_menu_w, main_menu_h, "Information", 8, 15, 0);
    draw_button(main_menu_x, main_menu_exit_y, main_menu_w, main_menu_h, "Exit", 8, 15, 0);
}

void draw_main_menu() {
    set_fill_style(solid_fill, 7);
    bar(0, 0, get_max_x(), get_max_y());
    draw_main_menu_buttons();
    mouse_cursor(true);
}
