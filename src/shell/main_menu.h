// The program's start-up and its main menu.
#pragma once

extern bool exit_requested;

// The whole program: modules up in order, the main menu with the Info
// window over it, the main loop, and the end with exit code 0.
[[noreturn]] void run_program();

// The light-grey screen with the five main-menu buttons, pointer shown.
void draw_main_menu();
// The five buttons alone, as the full screens redraw them on their way back.
void draw_main_menu_buttons();
void start_up();
