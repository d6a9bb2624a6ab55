// The Find... window over the Person screen.
#include "register/person_browser.h"

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "register/people_file.h"
#include "register/person_form.h"
#include "ui/buttons.h"
#include "ui/last_key.h"
#include "ui/mouse.h"
#include "ui/windows.h"


namespace {

constexpr int window_x = 180, window_y = 70, window_w = 220, window_h = 176;
constexpr int row_x = 192, mark_x = 183, first_row_y = 97, row_height = 12;
constexpr int button_y = 220, button_h = 20;
constexpr int previous_x = 190, next_x = 235, page_button_w = 40;
constexpr int no_x = 280, yes_x = 335, answer_button_w = 50;
constexpr uint8_t previous_caption = 17, next_caption = 16;  // triangles pointing left and right
constexpr uint8_t active_caption = 0, inactive_caption = 4;

// One browsing. The totals are wide enough for a register of any size, so
// every stored visit can be reached.
struct browsing {
    int32_t record_total;
    int32_t page_total;
    int32_t page;
    person_record page_records[page_records_count];
    uint8_t count;
    uint8_t selected;
};
browsing b;

int row_y(int row) { return first_row_y + row_height * row; }

void draw_page_button(int x, uint8_t caption, bool usable) {
    draw_button(x, button_y, page_button_w, button_h, std::string(1, static_cast<char>(caption)), 7,
                usable ? active_caption : inactive_caption, 0);
}

void draw_mark(int row, uint8_t colour) {
    set_color(colour);
    out_text_xy(mark_x, row_y(row), "*");
}

// The stored name, preceded by the visit number from the second visit on.
std::string row_text(const person_record& r) {
    const std::string name = counted_text(r.name);
    return r.visit_no > 1 ? int_to_text(r.visit_no) + "." + name : name;
}

void draw_rows() {
    set_color(0);
    for (int i = 0; i < b.count; ++i) {
        if (counted_length(b.page_records[i].name) > 0) out_text_xy(row_x, row_y(i), row_text(b.page_records[i]));
    }
}

// Moves the mark to the row under a left press on the list; a pointer on a
// boundary between two rows selects nothing.
void follow_the_pointer() {
    read_mouse(input_state.mouse_buttons, input_state.mouse_x, input_state.mouse_y);
    if (input_state.mouse_buttons != mouse_left_button || !mouse_in_area(181, 97, 399, 221)) return;
    for (int i = 0; i < b.count; ++i) {
        if (row_y(i) < input_state.mouse_y && input_state.mouse_y < row_y(i + 1)) {
            if (i != b.selected) {
                mouse_cursor(false);
                set_text_justify(left_text, top_text);
                draw_mark(b.selected, 15);
                b.selected = static_cast<uint8_t>(i);
                draw_mark(b.selected, 0);
                mouse_cursor(true);
            }
            return;
        }
    }
}

// Shows page b.page with the mark on its first row and both page buttons
// in their looks for that page.
void turn_to_page() {
    b.selected = 0;
    read_people_page(b.page, b.count, b.page_records);
    mouse_cursor(false);
    set_fill_style(solid_fill, 15);
    bar(181, 89, 399, 219);
    set_text_justify(left_text, top_text);
    draw_mark(0, 0);
    draw_rows();
    draw_page_button(next_x, next_caption, b.page < b.page_total);
    draw_page_button(previous_x, previous_caption, b.page > 1);
    mouse_cursor(true);
}

void close_window(saved_image& image, bool loaded) {
    mouse_cursor(false);
    person_screens.record_loaded = loaded;
    restore_under(window_x, window_y, image);
    draw_person_button(look_button_x, "Look..", !loaded);
    mouse_cursor(true);
}

// Name, group, age and every result cleared; gender, date and visit number stay.
void clear_person(person_record& person) {
    set_counted_text(person.name, "");
    set_counted_text(person.group, "");
    person.age = 0;
    zero_results(person);
}

// The identity, the date and the results of the stored visit; not its number.
void take_over(person_record& person, const person_record& stored) {
    person.name = stored.name;
    person.gender = stored.gender;
    person.age = stored.age;
    person.group = stored.group;
    person.year = stored.year;
    person.month = stored.month;
    person.day = stored.day;
    copy_results(person, stored);
}

}  // namespace

void browse_persons(person_record& person) {
    const char* place = "people.dat (browse_persons)";
    data_file f;
    if (file_open_existing(f, people_file, sizeof(person_record), file_access::read_only) != 0) return;
    b.record_total = people_record_total(f, place);
    file_close(f, place);
    b.page_total = b.record_total / page_records_count + (b.record_total % page_records_count != 0 ? 1 : 0);

    b.page = 1;
    saved_image image;
    mouse_cursor(false);
    save_under(window_x, window_y, window_w, window_h, image);
    draw_window(window_x, window_y, window_w, window_h, 15, 0, "Find...");
    draw_page_button(previous_x, previous_caption, false);
    draw_page_button(next_x, next_caption, b.page_total > 1);
    draw_button(no_x, button_y, answer_button_w, button_h, "No", 7, active_caption, 0);
    draw_button(yes_x, button_y, answer_button_w, button_h, "Yes", 7, active_caption, 0);
    mouse_cursor(true);

    set_color(0);
    set_text_justify(left_text, top_text);
    read_people_page(b.page, b.count, b.page_records);
    mouse_cursor(false);
    draw_rows();
    draw_mark(0, 0);
    mouse_cursor(true);
    b.selected = 0;

    for (;;) {
        follow_the_pointer();
        if (b.page < b.page_total && button_clicked(next_x, button_y, page_button_w, button_h, 1)) {
            ++b.page;
            turn_to_page();
        }
        if (b.page > 1 && button_clicked(previous_x, button_y, page_button_w, button_h, 1)) {
            --b.page;
            turn_to_page();
        }
        if (button_clicked(no_x, button_y, answer_button_w, button_h, 1)) {
            clear_person(person);
            close_window(image, false);
            return;
        }
        if (key_pressed()) input_state.last_key = read_key();
        if (button_clicked(yes_x, button_y, answer_button_w, button_h, 1) || input_state.last_key == key_enter) {
            input_state.last_key = 0;
            take_over(person, b.page_records[b.selected]);
            close_window(image, true);
            return;
        }
    }
}
