// The Person screen's loop.
#include "register/person_menu.h"

#include <string>

#include "platform/platform.h"
#include "register/people_file.h"
#include "register/person_browser.h"
#include "register/person_form.h"
#include "register/current_person.h"
#include "register/results_table.h"
#include "register/text_field.h"
#include "register/trial_log.h"
#include "ui/buttons.h"
#include "ui/mouse.h"
#include "ui/windows.h"

person_screens_state person_screens;

namespace {

// Where a press starts editing or chooses the gender (strictly inside).
bool in_name_field() { return mouse_in_area(220, 130, 440, 144); }
bool in_group_field() { return mouse_in_area(220, 160, 440, 174); }
bool in_age_field() { return mouse_in_area(220, 190, 250, 204); }
bool in_male_choice() { return mouse_in_area(285, 197, 325, 205); }
bool in_female_choice() { return mouse_in_area(345, 197, 385, 205); }

bool person_button_clicked(int x) { return button_clicked(x, person_button_y, person_button_w, person_button_h, 1); }

// people.dat can be opened and holds at least one whole record.
bool register_present() {
    data_file f;
    if (file_open_existing(f, people_file, sizeof(person_record), file_access::read_only) != 0) return false;
    const char* place = "people.dat (person_menu)";
    const bool present = file_size_bytes(f, place) >= static_cast<long>(sizeof(person_record));
    file_close(f, place);
    return present;
}

void choose_gender(uint8_t gender) {
    person_screens.field_focus = -1;
    mouse_cursor(false);
    draw_gender_mark(gender);
    current_person.gender = gender;
    mouse_cursor(true);
}

// The editors that the press or the succession of fields reaches in this
// pass, and a press on a gender choice. An editor ended by a press outside
// its box leaves the press to the editors, choices and buttons after it.
void edit_fields(std::string& age_text) {
    if (in_name_field() || person_screens.field_focus == 0) {
        ++person_screens.field_focus;
        set_counted_text(current_person.name,
                         edit_field(field_x, name_field_y, text_field_width, counted_text(current_person.name)));
    }
    if (in_group_field() || person_screens.field_focus == 1) {
        ++person_screens.field_focus;
        set_counted_text(current_person.group,
                         edit_field(field_x, group_field_y, text_field_width, counted_text(current_person.group)));
    }
    if (in_age_field() || person_screens.field_focus == 2) {
        person_screens.field_focus = 0;
        age_text = edit_field(field_x, age_field_y, age_field_width, age_text);
    }
    draw_gender_circles();
    if (in_male_choice()) choose_gender(1);
    if (in_female_choice()) choose_gender(0);
}

// The Person window after the browser: the fields and the gender mark of
// the person now in current_person.
void show_found_person(std::string& age_text) {
    age_text = age_field_text(current_person.age);
    mouse_cursor(false);
    draw_person_fields(age_text);
    draw_gender_mark(current_person.gender);
    mouse_cursor(true);
}

}  // namespace

void person_menu() {
    const bool present = register_present();
    person_screens.record_loaded = false;
    set_counted_text(current_person.name, "");
    set_counted_text(current_person.group, "");
    current_person.age = 0;
    std::string age_text;
    person_screens.field_focus = 0;
    bool accepted = false;

    saved_image image;
    mouse_cursor(false);
    save_under(person_window_x, person_window_y, person_window_w, person_window_h, image);
    mouse_cursor(true);
    draw_person_form(!present, true);

    while (!accepted) {
        read_mouse(input_state.mouse_buttons, input_state.mouse_x, input_state.mouse_y);
        if (input_state.mouse_buttons == mouse_left_button || person_screens.field_focus >= 0) edit_fields(age_text);
        if (person_button_clicked(ok_button_x) && check_person(age_text)) accepted = true;
        if (present && person_button_clicked(find_button_x)) {
            browse_persons(current_person);
            show_found_person(age_text);
        }
        if (person_screens.record_loaded && person_button_clicked(look_button_x)) {
            results_table();
            draw_person_form(false, false);
        }
    }
    clear_results();
    trial_log_visit_started();
    restore_under(person_window_x, person_window_y, image);
}
