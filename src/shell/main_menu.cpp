/*
 * Runs the program from start-up to exit: graphics, mouse and settings first, then the menu, whose
 * loop calls one screen after another and ends only on a confirmed exit.
 */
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
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

// Each module once, in this order; graphics and the mouse may end the
// program, so no file is read before both are up.
static void init_modules() {
    init_graphics();
    init_mouse();
    load_settings();
}

void start_up() {
    draw_main_menu();
    set_cbreak(false);
}

static bool clicked(int y) { return button_clicked(main_menu_x, y, main_menu_w, main_menu_h, 1); }

static void main_loop() {
    bool exit_requested = false;
    do {
        take_last_key();
        if (clicked(main_menu_information_y)) show_info();
        if (clicked(main_menu_person_y)) person_menu();
        if (clicked(main_menu_settings_y)) settings_menu();
        if (clicked(main_menu_testing_y)) testing_menu();
        // Tested after the screens have returned in the same pass, so a key they leave in last_key
        // counts here. settings_menu zeroes it for that reason: the Esc that ended an editor would
        // otherwise bring up the exit question.
        if (input_state.last_key == key_esc || clicked(main_menu_exit_y)) {
            if (confirm_exit()) exit_requested = true;
        }
    } while (!exit_requested);
}

void run_program() {
    raise_priority();
    init_modules();
    station_refresh();
    start_up();
    // Comes after the menu is drawn, since closing the window restores what lay beneath it.
    show_info();
    main_loop();
    close_graph();
    halt(0);
}
