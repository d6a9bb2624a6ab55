// The Person screen: fields in succession, gender choice, Find.., Look.., OK.
#include "register/person_form.h"
#include "register/person_menu.h"
#include "register/text_field.h"
#include "register_fixture.h"
#include "shell/main_menu.h"
#include "ui/last_key.h"

namespace {

// Places to click on the Person window.
constexpr int name_x = 300, name_y = 137, group_x = 300, group_y = 167, age_x = 235, age_y = 197;
// A click at x 305 is expected to store gender 1 and one at x 365 to store 0, as the tests below
// check.
constexpr int male_x = 305, female_x = 365, gender_y = 201;
constexpr int find_x = 250, look_x = 320, ok_x = 390, buttons_y = 230;
// In the Find... window and the results table.
constexpr int browser_yes_x = 360, browser_no_x = 305, browser_y = 230;
constexpr int table_back_x = 320, table_back_y = 322;

// The tests script keys and clicks by time first and only then call the screen, which runs through
// the script on its own. Frames wanted from the middle of a visit are therefore copied out by
// sim_inspect and compared after the screen has returned.
class person_menu_test : public register_test {
protected:
    // A visit left over in memory from an earlier one.
    static void earlier_visit() {
        // Every value differs from what a new visit should hold, apart from the visit number, so
        // anything carried over shows up. One score and one time are enough to make the comparison
        // of the cleared results meaningful.
        set_counted_text(current_person.name, "EARLIER");
        set_counted_text(current_person.group, "GROUP");
        current_person.age = 50;
        current_person.visit_no = 5;
        current_person.year = 1999;
        current_person.shade_results[2].score = 4;
        current_person.rt_sound_results[0].left_time = to_real6(0.3);
    }

    // The Person window of the person in memory, with the name being edited.
    static void draw_window_editing_name(bool find_inactive, bool look_inactive) {
        // The mark goes one cell of 8 pixels further for each character. With the four letters of
        // ANNA it stands at field_x + 34, and with an empty name at field_x + 2. It must be drawn
        // after the form, which would otherwise cover it.
        draw_person_form(find_inactive, look_inactive);
        set_text_justify(left_text, bottom_text);
        set_color(0);
        out_text_xy(field_x + 2 + 8 * counted_length(current_person.name), name_field_y + 12, "_");
    }

    // Expects earlier_visit() to have run before the screen, since the visit number 5 checked here
    // comes from there.
    static void expect_new_visit(const std::string& name, const std::string& group, uint8_t age, uint8_t gender) {
        EXPECT_EQ(counted_text(current_person.name), name);
        EXPECT_EQ(counted_text(current_person.group), group);
        EXPECT_EQ(current_person.age, age);
        EXPECT_EQ(current_person.gender, gender);
        EXPECT_EQ(current_person.visit_no, 5) << "numbered only when stored";
        // Puts the date into one number, so a failure shows the whole date: 2026 * 10000 + 12 *
        // 100 + 22 = 20261222.
        EXPECT_EQ(current_person.year * 10000 + current_person.month * 100 + current_person.day, 20261222);
        // Only the part before shade_results is copied into the zeroed record. That part then
        // equals itself, and the comparison of the whole record fails just when a byte from
        // shade_results on is not zero.
        person_record no_results{};
        std::memcpy(&no_results, &current_person, offsetof(person_record, shade_results));
        EXPECT_EQ(0, std::memcmp(&current_person, &no_results, sizeof no_results)) << "all results cleared";
    }
};

}  // namespace

// Goes through run_program() instead of calling person_menu() directly, so the way in from the
// main menu and the way back are covered too.
TEST_F(person_menu_test, person_in_the_main_menu_opens_the_screen_and_ok_starts_a_visit) {
    earlier_visit();
    const bytes menu = sim_frame();
    bytes opened, closed;
    const bytes expected_open = reference([] {
        // The form is drawn from current_person, so the blank person has to be put there before
        // drawing.
        set_counted_text(current_person.name, "");
        set_counted_text(current_person.group, "");
        current_person.age = 0;
        draw_window_editing_name(true, true);
    });
    sim_at(100, sim_key(key_enter));  // closes the Info window
    sim_click(200, 320, 90);          // Person
    sim_inspect(400, [&] { opened = sim_frame(); });
    // Enter passes from name to group to age and then round to the name. The last letter is added
    // behind the text already there, which makes anna into annaa.
    sim_type(500, "anna\rgrp\r42\ra");  // after the age, the name again
    sim_click(1000, male_x, gender_y);
    sim_click(1200, ok_x, buttons_y);
    sim_inspect(1400, [&] { closed = sim_frame(); });
    sim_at(1500, sim_key(key_esc));
    sim_at(1600, sim_key('j'));
    EXPECT_EQ(sim_run([] { run_program(); }), 0);

    EXPECT_EQ(opened, expected_open) << "the window opens in the name field, Find.. and Look.. inactive";
    EXPECT_EQ(closed, menu);
    expect_new_visit("annaa", "grp", 42, 1);
}

// OK is pressed three times. The first two presses must leave the window open with the entries
// kept, so that each fault can be mended in place.
TEST_F(person_menu_test, ok_answers_missing_data_and_a_wrong_age_until_both_are_mended) {
    earlier_visit();
    const bytes missing = warning_shown(warn_missing_data), wrong_age = warning_shown(warn_wrong_age);
    bytes first, second;
    sim_type(100, "bo\r");
    sim_click(200, ok_x, buttons_y);  // the group is empty
    sim_inspect(400, [&] { first = sim_frame(); });
    sim_click(500, warning_button_x, warning_button_y);
    sim_click(700, group_x, group_y);
    // G1 goes into the clicked group field, Enter opens the age, and 3x is typed there. The name
    // and group are now filled in, so the next OK gets as far as the age.
    sim_type(800, "G1\r3x\r");
    sim_click(1000, ok_x, buttons_y);
    sim_inspect(1200, [&] { second = sim_frame(); });
    sim_click(1300, warning_button_x, warning_button_y);
    sim_click(1500, age_x, age_y);
    // The two backspaces take away 3x before the 7 is typed; without them the text would be 3x7
    // and be refused again.
    sim_type(1600, "\b\b7\r");
    sim_click(1800, ok_x, buttons_y);
    person_menu();

    EXPECT_EQ(warning_area(first), missing);
    EXPECT_EQ(warning_area(second), wrong_age);
    expect_new_visit("bo", "G1", 7, 0);
    EXPECT_TRUE(sim_script_done());
}

TEST_F(person_menu_test, a_click_reaches_a_later_field_in_the_same_pass) {
    earlier_visit();
    sim_type(100, "x");
    sim_click(200, age_x, age_y);  // from the name field straight to the age
    // The 9 goes into the age and Enter leads round to the name, where bob is added to the x typed
    // before the click. The group gets grp, and the last Enter leaves the age as it is.
    sim_type(400, "9\rbob\rgrp\r\r");
    sim_click(800, ok_x, buttons_y);
    person_menu();
    expect_new_visit("xbob", "grp", 9, 0);
}

TEST_F(person_menu_test, a_gender_click_stops_the_succession_until_a_field_is_clicked) {
    earlier_visit();
    // Starts with the value of the other choice, so the 0 expected at the end differs from what
    // was set here.
    current_person.gender = 1;
    bytes chosen, still;
    sim_type(100, "ann\rg\r");
    sim_click(300, female_x, gender_y);  // ends the age editor
    sim_inspect(500, [&] { chosen = sim_frame(); });
    // A second look 400 ms later: equal frames mean that no editor has opened by itself after the
    // gender click.
    sim_inspect(900, [&] { still = sim_frame(); });
    sim_click(1000, group_x, group_y);
    // Enter after the clicked group leads to the name and not to the age. So g becomes gX, ann
    // becomes annY, the lone Enter passes the group unchanged, and 5 is the age.
    sim_type(1200, "X\rY\r\r5\r");  // the group, then the name again, group, age
    sim_click(1500, ok_x, buttons_y);
    person_menu();

    EXPECT_EQ(chosen, still);
    // The drawing below overwrites current_person, so the accepted visit is kept here and put back
    // before it is checked.
    const person_record accepted = current_person;
    EXPECT_EQ(chosen, reference([] {
                  set_counted_text(current_person.name, "ann");
                  set_counted_text(current_person.group, "g");
                  current_person.age = 0;
                  current_person.gender = 0;
                  draw_person_form(true, true);
              }))
        << "the female mark, and no field being edited";
    current_person = accepted;
    expect_new_visit("annY", "gX", 5, 0);
}

TEST_F(person_menu_test, find_does_not_react_without_a_stored_visit) {
    for (bool empty_file : {false, true}) {
        SCOPED_TRACE(empty_file ? "empty people.dat" : "no people.dat");
        fresh_menu();
        if (empty_file) write_records({});
        earlier_visit();
        bytes before, held;
        sim_inspect(100, [&] { before = sim_frame(); });
        sim_at(200, sim_move(find_x, buttons_y));
        // The button is held down over Find.. while the frame is taken, because a pressed look
        // would be visible only until the release.
        sim_at(210, sim_button_down(mouse_left_button));
        sim_inspect(300, [&] { held = sim_frame(); });
        sim_at(400, sim_button_up(mouse_left_button));
        // The held button ran the fields round; which one was open at the
        // release depends on timing, so a click picks the name field.
        sim_click(420, 300, 137);
        sim_type(500, "a\rb\r1\r");
        sim_click(700, ok_x, buttons_y);
        person_menu();
        // Above the Person window, where the browser's title bar would be,
        // and the Find.. button.
        EXPECT_EQ(region(held, 180, 70, 400, 99), region(before, 180, 70, 400, 99)) << "no browser";
        EXPECT_EQ(region(held, 220, 220, 280, 240), region(before, 220, 220, 280, 240)) << "no pressed look";
        EXPECT_GT(pixels_of_colour(before, 222, 222, 278, 238, 4), 0) << "the inactive caption";
        expect_new_visit("a", "b", 1, 0);
    }
}

TEST_F(person_menu_test, a_visit_found_and_looked_at_is_tested_anew_after_ok) {
    // ANNA is stored with age 0, which the window shows as an empty field. This is why the first
    // OK below is refused.
    person_record found = stored("ANNA", 3, 0);
    found.gender = 1;
    write_records({stored("BERT"), found});
    earlier_visit();
    current_person.gender = 0;
    const bytes menu = sim_frame();
    bytes look_inactive, after_find, table, after_back;
    sim_click(100, look_x, buttons_y);  // inactive
    sim_inspect(300, [&] { look_inactive = sim_frame(); });
    sim_click(400, find_x, buttons_y);
    // The rows are 12 pixels high: 97 is the top of the first, 12 steps over it and 6 reaches the
    // middle of the second.
    sim_click(600, 250, 97 + 12 + 6);  // the second row
    sim_click(700, browser_yes_x, browser_y);
    sim_inspect(900, [&] { after_find = sim_frame(); });
    sim_click(1000, look_x, buttons_y);
    sim_inspect(1200, [&] { table = sim_frame(); });
    sim_click(1300, table_back_x, table_back_y);
    sim_inspect(1500, [&] { after_back = sim_frame(); });
    sim_click(1600, ok_x, buttons_y);  // the empty age is no number
    sim_click(1800, warning_button_x, warning_button_y);
    sim_click(2000, age_x, age_y);
    sim_type(2200, "0\r");
    sim_click(2400, ok_x, buttons_y);
    person_menu();

    // A frame holds one byte per pixel in rows of 640, so this is the pixel at x = 5, y = 55. It
    // is 0 with the table open and 7 without it.
    EXPECT_EQ(table[55 * 640 + 5], 0) << "the table's frame";
    const person_record accepted = current_person;
    current_person = found;
    // Taking over a found visit leaves the number in memory alone, so the expected person gets the
    // 5 of earlier_visit().
    current_person.visit_no = 5;
    const bytes found_window = reference([] { draw_window_editing_name(false, false); });
    EXPECT_EQ(after_find, found_window) << "fields, gender and Look.. of the found visit; the age 0 is empty";
    EXPECT_EQ(after_back, found_window) << "the window drawn again over the main menu";
    EXPECT_EQ(look_inactive[55 * 640 + 5], 7) << "no table while Look.. is inactive";
    current_person = accepted;
    expect_new_visit("ANNA", "G-ANNA", 0, 1);
    EXPECT_EQ(sim_frame(), menu) << "put back from the picture saved at the opening";
}

// Look.. is tried three times: before any search, after a search left with No, and after one
// closed with Enter, which counts as Yes. Only the last try may open the table.
TEST_F(person_menu_test, look_reacts_only_after_yes) {
    write_records({stored("ANNA")});
    earlier_visit();
    bytes before_look, after_look, after_no, after_no_look;
    sim_inspect(100, [&] { before_look = sim_frame(); });
    sim_click(200, look_x, buttons_y);
    sim_inspect(400, [&] { after_look = sim_frame(); });
    sim_click(500, find_x, buttons_y);
    sim_click(700, browser_no_x, browser_y);
    sim_inspect(900, [&] { after_no = sim_frame(); });
    sim_click(1000, look_x, buttons_y);
    sim_inspect(1200, [&] { after_no_look = sim_frame(); });
    sim_click(1300, find_x, buttons_y);
    sim_at(1500, sim_key(key_enter));
    sim_click(1700, look_x, buttons_y);
    sim_click(1900, table_back_x, table_back_y);
    // No age has to be typed here: the stored visit brings 30, which passes the check at once.
    sim_click(2100, ok_x, buttons_y);
    person_menu();

    EXPECT_EQ(after_look, before_look);
    EXPECT_EQ(after_no_look, after_no);
    EXPECT_GT(pixels_of_colour(after_no, 292, 222, 348, 238, 4), 0) << "Look.. inactive after No";
    EXPECT_TRUE(sim_script_done());
    expect_new_visit("ANNA", "G-ANNA", 30, 1);
}
