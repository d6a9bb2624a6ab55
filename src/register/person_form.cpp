// The Person window, the check of its entries and the warning windows.
#include "register/person_form.h"

#include <cstdint>

#include "platform/platform.h"
#include "register/current_person.h"
#include "register/text_field.h"
#include "ui/buttons.h"
#include "ui/mouse.h"
#include "ui/windows.h"

namespace {

// The window is filled with this colour, and draw_gender_mark erases a mark by writing it again in
// the same colour, so both uses must keep sharing one constant or ghosts of old marks would stay
// visible.
constexpr uint8_t body_colour = 8;
constexpr uint8_t active_caption = 0;
constexpr uint8_t inactive_caption = 4;

// The gender choice: the circles, and the mark "*" drawn inside them.
constexpr int male_circle_x = 290, female_circle_x = 350, circle_y = 200, circle_radius = 5;
// Positions for text justified left and bottom: 3 pixels left of the circle's centre and 4 below
// it, as 290 - 3 = 287 and 200 + 4 = 204. With another justification the mark would miss its
// circle.
constexpr int male_mark_x = 287, female_mark_x = 347, mark_y = 204;

// Both warnings: a window with two lines and one button.
constexpr int warning_x = 200, warning_y = 80, warning_w = 180, warning_h = 100;
constexpr int warning_button_x = 230, warning_button_y = 150, warning_button_w = 120, warning_button_h = 20;

constexpr int lowest_age = 0, highest_age = 255;

// Modal: it returns only after the click. The screen under the window is saved before anything is
// drawn and put back at the end, so the caller need not redraw. The pointer is hidden first, which
// keeps its image out of the saved area.
void show_warning(const char* first_line, const char* second_line, const char* button) {
    saved_image image;
    mouse_cursor(false);
    save_under(warning_x, warning_y, warning_w, warning_h, image);
    draw_window(warning_x, warning_y, warning_w, warning_h, 15, 0, "Warning");
    set_color(0);
    set_text_justify(center_text, top_text);
    out_text_xy(290, 110, first_line);
    out_text_xy(290, 125, second_line);
    draw_button(warning_button_x, warning_button_y, warning_button_w, warning_button_h, button, 7, 0, 0);
    mouse_cursor(true);
    while (!button_clicked(warning_button_x, warning_button_y, warning_button_w, warning_button_h, 1)) {
    }
    restore_under(warning_x, warning_y, image);
}

}  // namespace

std::string age_field_text(int age) { return age == 0 ? std::string() : int_to_text(age); }

// The age comes as text because what the operator types stays outside current_person until
// check_person converts it; name and group are already stored there by the editor.
void draw_person_fields(const std::string& age_text) {
    draw_field(field_x, name_field_y, text_field_width, 15, 0, "Name", counted_text(current_person.name));
    draw_field(field_x, group_field_y, text_field_width, 15, 0, "Group", counted_text(current_person.group));
    draw_field(field_x, age_field_y, age_field_width, 15, 0, "Age", age_text);
}

void draw_gender_circles() {
    set_color(0);
    circle(male_circle_x, circle_y, circle_radius);
    circle(female_circle_x, circle_y, circle_radius);
}

// Erases before it draws, since the old mark is not remembered: for gender 0 it blanks x = 287 and
// writes at x = 347. Any value but 0 counts as male. Both callers hide the pointer around the
// call.
void draw_gender_mark(int gender) {
    const bool male = gender != 0;
    set_text_justify(left_text, bottom_text);
    set_color(body_colour);
    out_text_xy(male ? female_mark_x : male_mark_x, mark_y, "*");
    set_color(0);
    out_text_xy(male ? male_mark_x : female_mark_x, mark_y, "*");
    draw_gender_circles();
}

void draw_person_button(int x, const char* caption, bool inactive) {
    draw_button(x, person_button_y, person_button_w, person_button_h, caption, 7,
                inactive ? inactive_caption : active_caption, 0);
}

void draw_person_form(bool find_inactive, bool look_inactive) {
    mouse_cursor(false);
    draw_window(person_window_x, person_window_y, person_window_w, person_window_h, body_colour, 0, "Person");
    draw_person_fields(age_field_text(current_person.age));
    set_color(0);
    set_text_justify(left_text, bottom_text);
    out_text_xy(320, 189, "Gender");
    out_text_xy(300, 204, "Male");
    out_text_xy(360, 204, "Female");
    draw_gender_circles();
    set_color(0);
    // Nothing to erase here, unlike in draw_gender_mark: the window has just been drawn afresh.
    out_text_xy(current_person.gender != 0 ? male_mark_x : female_mark_x, mark_y, "*");
    draw_person_button(find_button_x, "Find..", find_inactive);
    draw_person_button(look_button_x, "Look..", look_inactive);
    draw_person_button(ok_button_x, "OK", false);
    mouse_cursor(true);
}

// Missing data is tested first and returns at once, so the operator gets one warning at a time and
// the age in current_person is then left as it was. Only the length counts: a name of one space
// passes.
bool check_person(const std::string& age_text) {
    if (counted_length(current_person.name) == 0 || counted_length(current_person.group) == 0) {
        warn_missing_data();
        return false;
    }
    // An age that does not fit a byte is as wrong as one that is no number:
    // it would otherwise be stored as its low 8 bits (300 as 44).
    int32_t age = 0;
    const bool valid = text_to_integer(age_text, age) && age >= lowest_age && age <= highest_age;
    // The range test comes before the cast, so the cast loses nothing: "255" is stored as 255,
    // while "256" stores 0 and brings up the warning. The typed text itself stays with the caller
    // for correction.
    current_person.age = valid ? static_cast<uint8_t>(age) : 0;
    if (!valid) {
        warn_wrong_age();
        return false;
    }
    return true;
}

void warn_missing_data() { show_warning("Missing Data!", " ", "OK"); }

void warn_wrong_age() { show_warning("You entered", "the wrong age!", "Yes"); }
