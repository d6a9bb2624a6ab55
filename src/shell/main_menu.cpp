#include "shell/main_menu.h"

#include "platform/platform.h"
#include "register/person_menu.h"
#include "settings/settings_files.h"
#include "settings/settings_menu.h"
#include "shell/info_windows.h"
#include "shell/station.h"
#include "shell/testing_menu.h"
#include "ui/buttons.h"
#include "ui/graphics_start.h"
#include "ui/last_key.h"
#include "ui/mouse.h"

bool exit_requested = false;

constexpr int menu_x = 220, menu_w = 200, menu_h = 40;
constexpr int person_y = 70, settings_y = 130, testing_y = 190, information_y = 250, exit_y = 310;

// Each module once, in this order; graphics and the mouse may end the
// program, so no file is read before both are up.
static void init_modules() {
    init_graphics();
    init_mouse();
    load_settings();
}

void draw_main_menu_buttons() {
    draw_button(menu_x, person_y, menu_w, menu_h, "Person", 8, 15, 0);
    draw_button(menu_x, settings_y, menu_w, menu_h, "Settings", 8, 15, 0);
    draw_button(menu_x, testing_y, menu_w, menu_h, "Testing", 8, 15, 0);
    draw_button(menu_x, information_y, menu_w, menu_h, "Information", 8, 15, 0);
    draw_button(menu_x, exit_y, menu_w, menu_h, "Exit", 8, 15, 0);
}

void draw_main_menu() {
    set_fill_style(solid_fill, 7);
    bar(0, 0, get_max_x(), get_max_y());
    draw_main_menu_buttons();
    mouse_cursor(true);
}

void start_up() {
    draw_main_menu();
    set_cbreak(false);
    exit_requested = false;
}

static bool clicked(int y) { return button_clicked(menu_x, y, menu_w, menu_h, 1); }

static void main_loop() {
    do {
        take_last_key();
        if (clicked(information_y)) show_info();
        if (clicked(person_y)) person_menu();
        if (clicked(settings_y)) settings_menu();
        if (clicked(testing_y)) testing_menu();
        if (last_key == key_esc || clicked(exit_y)) {
            if (confirm_exit()) exit_requested = true;
        }
    } while (!exit_requested);
}

void run_program() {
    raise_priority();
    init_modules();
    station_refresh();
    start_up();
    show_info();
    main_loop();
    close_graph();
    halt(0);
}
