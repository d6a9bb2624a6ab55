// The results table of a visit.
#include "register/results_table.h"

#include "platform/platform.h"
#include "register/export.h"
#include "register/current_person.h"
#include "register/people_file.h"
#include "register/trial_log.h"
#include "ui/buttons.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

constexpr int right_x = screen_width - 1 - 5;  // the table's right margin
// Column a of the three settings thus stands at x = 145, 323 and 501, column b at 230, 408 and
// 586.
constexpr int setting_step = 178;              // from one setting's columns to the next
constexpr int column_a_x = 145, column_b_x = 230;
constexpr int export_x = 150, back_x = 270, button_y = 310, button_w = 100, button_h = 25;

// The rows of results, from the top (result_cells.h): the y of their values
// and labels.
constexpr int row_y[result_row_count] = {120, 145, 170, 195, 220, 245, 270};

// The upper box holds the headings and the five measured rows; the lower one, split at y = 260,
// holds the two difference rows.
void draw_grid() {
    set_color(0);
    rectangle(5, 55, right_x, 235);
    rectangle(5, 235, right_x, 285);
    line(5, 260, right_x, 260);
}

// Name, group and date above the table, from x = 30 on so that a long name
// stays on the screen.
void draw_header() {
    const person_record& p = current_person;
    set_color(0);
    set_text_style(default_font, 0, 0);
    set_text_justify(left_text, center_text);
    out_text_xy(30, 15, "Name: " + counted_text(p.name));
    out_text_xy(30, 30, "Group: " + counted_text(p.group));
    out_text_xy(30, 45, "Date: " + int_to_text(p.day) + "/" + int_to_text(p.month) + "/" + int_to_text(p.year));
}

void draw_column_headings() {
    line(100, 55, 100, 285);
    line(100, 90, right_x, 90);
    for (int y : {110, 135, 160, 185, 210, 235}) line(5, y, right_x, y);
    set_text_justify(left_text, top_text);
    set_text_style(small_font, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const int dx = setting_step * i;
        set_color(0);
        line(188 + dx, 90, 188 + dx, 285);
        out_text_xy(110 + dx, 95, "Score /");
        // Colour 1 is also the colour of the two RT row labels in draw_row_labels.
        set_color(1);
        out_text_xy(160 + dx, 95, "Time");
        set_color(0);
        out_text_xy(225 + dx, 95, "Time");
    }
}

void draw_row_labels() {
    set_text_style(default_font, 0, 0);
    set_text_justify(center_text, top_text);
    set_color(0);
    out_text_xy(50, 90, "Test");
    // The tests' rows, the reaction times in blue.
    for (int row = 0; row < test_count; ++row) {
        set_color(result_row_is_reaction(row) ? 1 : 0);
        out_text_xy(50, row_y[row], result_row_label(row));
    }
    // A difference's label on two lines.
    set_color(0);
    out_text_xy(50, 240, "Colour-");
    out_text_xy(50, 250, "-RT Colour");
    out_text_xy(50, 265, "Sound-");
    out_text_xy(50, 275, "-RT Sound");
}

// These dividers and headings are 175 pixels apart, not setting_step, so a change of the column
// spacing must be carried over here by hand.
void draw_settings_headings() {
    line(280, 55, 280, 285);
    line(455, 55, 455, 285);
    out_text_xy(193, 70, "Setting 1");
    out_text_xy(368, 70, "Setting 2");
    out_text_xy(543, 70, "Setting 3");
}

// Both cells of setting s (0..2) in one row.
void draw_cells(int s, int y, const std::string& a, const std::string& b) {
    out_text_xy(column_a_x + setting_step * s, y, a);
    out_text_xy(column_b_x + setting_step * s, y, b);
}

void draw_results() {
    const result_cells cells = results_of(current_person);
    set_color(0);
    for (int row = 0; row < result_row_count; ++row) {
        for (int s = 0; s < 3; ++s) draw_cells(s, row_y[row], cells[size_t(row)][size_t(2 * s)], cells[size_t(row)][size_t(2 * s + 1)]);
    }
}

// Cuts `text` from its start until it fits `width`, marking the cut.
std::string fitted_end(const std::string& text, int width) {
    // The end is kept because a path's file name stands there. With 8 pixels a character and a
    // width of 64, "/lab/visit.dat" is tried from ever later starts until from = 9 gives
    // "...t.dat", exactly 8 characters.
    if (text_width(text) <= width) return text;
    for (size_t from = 1; from < text.size(); ++from) {
        const std::string cut = "..." + text.substr(from);
        if (text_width(cut) <= width) return cut;
    }
    // Reached when not even the dots and the last character fit, or when a text of one character
    // is too wide; the text then comes back uncut.
    return text;
}

// Below the buttons: the visit was not stored, why, and where it is.
void draw_unstored_visit() {
    if (unstored_visit.error == 0) return;
    set_color(4);
    set_text_style(default_font, 0, 0);
    set_text_justify(center_text, top_text);
    const int width = get_max_x() - 20;
    if (unstored_visit.saved_in == people_file) {
        out_text_xy(320, 350, "people.dat could not be closed (I/O error " + std::to_string(unstored_visit.error) +
                                  "); the visit is in it.");
        set_color(0);
        return;
    }
    out_text_xy(320, 350, "The visit is NOT in people.dat (I/O error " + std::to_string(unstored_visit.error) + ").");
    if (unstored_visit.saved_in.empty()) {
        out_text_xy(320, 365, "It could not be saved anywhere: write these results down.");
    } else {
        out_text_xy(320, 365, "It is saved in the file");
        out_text_xy(320, 380, fitted_end(unstored_visit.saved_in, width));
        out_text_xy(320, 395, unstored_visit.torn ? "(pptb-data repair, then pptb-data merge puts it into people.dat)."
                                                  : "(pptb-data merge puts it into people.dat).");
    }
    set_color(0);
}

// Below the visit's lines: trial rows that trials.csv could not take, how
// many and where they are.
void draw_unlogged_trials() {
    if (unlogged_trials.rows == 0) return;
    set_color(4);
    set_text_style(default_font, 0, 0);
    set_text_justify(center_text, top_text);
    const int y = unstored_visit.error == 0 ? 350 : unstored_visit.saved_in == people_file ? 365 : 410;
    out_text_xy(320, y, std::to_string(unlogged_trials.rows) + " trial rows are NOT in trials.csv (I/O error " +
                            std::to_string(unlogged_trials.error) + ").");
    if (unlogged_trials.saved_in.empty()) {
        out_text_xy(320, y + 15, "They could not be saved anywhere.");
    } else {
        out_text_xy(320, y + 15, "They are saved in the file");
        out_text_xy(320, y + 30, fitted_end(unlogged_trials.saved_in, get_max_x() - 20));
    }
    set_color(0);
}

// export.txt is busy: said in a window over the table, which stays; the
// operator may click Export again.
constexpr int busy_x = 170, busy_y = 140, busy_w = 300, busy_h = 100;
constexpr int busy_button_x = 270, busy_button_y = 210, busy_button_w = 100, busy_button_h = 20;

void show_export_busy() {
    saved_image image;
    mouse_cursor(false);
    save_under(busy_x, busy_y, busy_w, busy_h, image);
    draw_window(busy_x, busy_y, busy_w, busy_h, 15, 0, "Export");
    set_color(0);
    set_text_style(default_font, 0, 0);
    set_text_justify(center_text, top_text);
    out_text_xy(320, 170, "export.txt is busy: another");
    out_text_xy(320, 185, "station is writing it. Try again.");
    draw_button(busy_button_x, busy_button_y, busy_button_w, busy_button_h, "Ok", 7, 0, 0);
    mouse_cursor(true);
    while (!button_clicked(busy_button_x, busy_button_y, busy_button_w, busy_button_h, 1)) {
    }
    restore_under(busy_x, busy_y, image);
}

}  // namespace

void results_table() {
    mouse_cursor(false);
    set_fill_style(solid_fill, 7);
    bar(0, 0, get_max_x(), get_max_y());
    draw_grid();
    draw_header();
    draw_column_headings();
    draw_row_labels();
    draw_settings_headings();
    draw_results();
    draw_unstored_visit();
    draw_unlogged_trials();
    draw_button(export_x, button_y, button_w, button_h, "Export", 7, 0, 0);
    draw_button(back_x, button_y, button_w, button_h, "Back", 7, 0, 0);
    mouse_cursor(true);

    while (!button_clicked(back_x, button_y, button_w, button_h, 1)) {
        if (button_clicked(export_x, button_y, button_w, button_h, 1) && !export_results()) show_export_busy();
    }

    mouse_cursor(false);
    draw_main_menu();
}
