/*
 * Shows two modal windows over whatever is on the screen. Each saves the pixels beneath it in a
 * local saved_image, draws its frame, text and buttons, polls keyboard and mouse until it has an
 * answer, and puts the pixels back. Opening hides the pointer, and the caller shows it again once
 * the last button is drawn.
 */
#include "shell/info_windows.h"

#include "platform/platform.h"
#include "shell/station.h"
#include "ui/buttons.h"
#include "ui/last_key.h"
#include "ui/mouse.h"
#include "ui/windows.h"

// Both windows cover the same rectangle, centred on x = 320.
constexpr int window_x = 190, window_y = 160, window_w = 260, window_h = 150;
// The widest small line that stays inside the window's frame.
constexpr int line_max_width = window_w - 6;

// Leaves black, centred text set for the caller's lines. The same image must go to close_window,
// which restores it at the same corner.
static void open_window(saved_image& image, const char* title) {
    mouse_cursor(false);
    save_under(window_x, window_y, window_w, window_h, image);
    draw_window(window_x, window_y, window_w, window_h, 15, 0, title);
    set_color(0);
    set_text_justify(center_text, center_text);
}

static void close_window(saved_image& image) { restore_under(window_x, window_y, image); }

// The product's name, then the version and the station's state in two
// small lines, then the rights.
void show_info() {
    // Runs at every opening, before the station lines are fetched.
    station_refresh();
    saved_image image;
    open_window(image, "Info");
    set_text_style(default_font, 0, 0);
    out_text_xy(320, 190, "Perceptual and Psychomotor");
    out_text_xy(320, 200, "Test Battery");
    set_text_style(small_font, 0, 0);
    // Both station lines get a limit of 254 pixels (260 - 6); centred on 320 they reach from 193
    // to 447 at most, within the window's 190 to 450.
    out_text_xy(320, 215, station_info_line_1(line_max_width));
    out_text_xy(320, 225, station_info_line_2(line_max_width));
    out_text_xy(320, 235, "(c) 2026 the pptb authors, MIT licence");
    set_text_style(default_font, 0, 0);
    draw_button(230, 270, 180, 20, "Ok", 8, 15, 0);
    mouse_cursor(true);
    for (;;) {
        take_last_key();
        if (input_state.last_key == key_enter || button_clicked(230, 270, 180, 20, 1)) break;
    }
    close_window(image);
}

bool confirm_exit() {
    saved_image image;
    open_window(image, "Question");
    set_text_style(default_font, 0, 0);
    out_text_xy(320, 200, "Are you sure");
    out_text_xy(320, 230, "you want to exit?");
    draw_button(220, 270, 80, 20, "Yes", 8, 15, 0);
    draw_button(340, 270, 80, 20, "No", 8, 15, 0);
    mouse_cursor(true);
    // Only the yes branch changes the answer, so the no branch just ends the loop. If both come in
    // one pass, yes wins. Other keys, Enter and Esc included, leave the question open.
    bool answer = false;
    bool answered = false;
    do {
        take_last_key();
        if (input_state.last_key == 'j' || input_state.last_key == 'J' || button_clicked(220, 270, 80, 20, 1)) {
            answer = true;
            answered = true;
        }
        if (input_state.last_key == 'e' || input_state.last_key == 'E' || button_clicked(340, 270, 80, 20, 1)) answered = true;
    } while (!answered);
    close_window(image);
    return answer;
}
