// The main menu's screen: where its five buttons lie and how it is drawn.
// The shell's main loop answers the buttons; the full screens redraw the
// menu on their way back to it.
#pragma once

// Every button is main_menu_w x main_menu_h at x = main_menu_x.
constexpr int main_menu_x = 220, main_menu_w = 200, main_menu_h = 40;
constexpr int main_menu_person_y = 70, main_menu_settings_y = 130, main_menu_testing_y = 190;
constexpr int main_menu_information_y = 250, main_menu_exit_y = 310;

// The light-grey screen with the five main-menu buttons, pointer shown.
void draw_main_menu();
// The five buttons alone, as the full screens redraw them on their way back.
void draw_main_menu_buttons();
