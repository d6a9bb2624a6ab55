// The Person window's text fields, the check of its entries and the warnings.
#include "register/person_form.h"
#include "register/text_field.h"
#include "register_fixture.h"
#include "ui/last_key.h"

namespace {

constexpr int box_x = 220, box_y = 130;  // the name box

class person_form_test : public register_test {
protected:
    // Edits `initial` in the name box with the keys scripted from 100 ms on
    // and checks that the box then shows the result as draw_field draws it.
    // The time and the mouse buttons at the end go to end_ms and buttons_at_end.
    std::string edit_name(const std::string& initial) {
        draw_field(box_x, box_y, 25, 15, 0, "Name", initial);
        const std::string result = edit_field(box_x, box_y, 25, initial);
        end_ms = sim_now_ms();
        read_mouse(buttons_at_end, input_state.mouse_x, input_state.mouse_y);
        const bytes after = sim_frame();
        EXPECT_EQ(after, reference([&] { draw_field(box_x, box_y, 25, 15, 0, "Name", result); }))
            << "the box shows the result without the cursor mark";
        return result;
    }

    uint64_t end_ms = 0;
    uint16_t buttons_at_end = 0;
};

}  // namespace

// ---- edit_field ----

TEST_F(person_form_test, a_name_box_keeps_the_first_24_typed_characters) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz1234";
    sim_type(100, thirty);
    sim_at(800, sim_key(key_backspace));
    sim_type(820, "Z\r");
    EXPECT_EQ(edit_name(""), thirty.substr(0, 23) + "Z");
    EXPECT_EQ(input_state.last_key, key_enter);
    EXPECT_FALSE(person_screens.extended_key);
}

TEST_F(person_form_test, codes_32_to_162_are_typed_and_other_keys_ignored) {
    // 162 (ó in code page 437) is the last code taken, 163 and Esc are not.
    const std::string keys = {' ', '\x81', '\xa2', '\xa3', '\x1b', '\t', '\x7e', '\x1f'};
    sim_type(100, keys);
    sim_at(300, sim_extended(scan_home));
    sim_at(320, sim_extended(scan_f1));
    sim_at(340, sim_key(key_enter));
    EXPECT_EQ(edit_name(""), std::string(" \x81\xa2~"));
}

TEST_F(person_form_test, arrows_backspace_and_delete_move_and_cut_around_the_cursor) {
    struct case_t {
        const char* what;
        std::string initial;
        std::vector<sim_event> keys;
        std::string result;
    };
    const sim_event left = sim_extended(scan_left), right = sim_extended(scan_right),
                    del = sim_extended(scan_delete), bs = sim_key(key_backspace);
    const std::vector<case_t> cases = {
        {"insert before the cursor", "ace", {left, sim_key('d'), left, left, sim_key('b')}, "abcde"},
        {"backspace at 0 does nothing", "abc", {left, left, left, left, bs}, "abc"},
        {"delete at the end does nothing", "abc", {del, right, del}, "abc"},
        {"backspace and delete beside the cursor", "abcd", {left, left, bs, del}, "ad"},
        {"24 characters: shortened, not lengthened", std::string(24, 'x'),
         {sim_key('y'), left, bs, sim_key('y'), sim_key('z')}, std::string(22, 'x') + "yx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_menu();
        for (size_t i = 0; i < c.keys.size(); ++i) sim_at(100 + 20 * i, c.keys[i]);
        sim_at(100 + 20 * c.keys.size(), sim_key(key_enter));
        EXPECT_EQ(edit_name(c.initial), c.result);
    }
}

// A stored name of 25 characters (taken over with Find..) fills the box:
// the cursor starts under its last character and goes no further, so the
// mark never leaves the box; the text can still be shortened.
TEST_F(person_form_test, the_cursor_mark_stays_in_a_full_box) {
    const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const int right_outline = box_x + 8 * 25 + 2;
    const auto black_beyond_the_box = [&] {
        int n = 0;
        for (int y = box_y; y <= box_y + 14; ++y)
            for (int x = right_outline + 1; x < right_outline + 16; ++x) n += get_pixel(x, y) == 0;
        return n;
    };
    const auto mark_under_cell = [&](int cell) {
        int n = 0;
        for (int x = box_x + 2 + 8 * cell; x < box_x + 10 + 8 * cell; ++x) n += get_pixel(x, box_y + 12) == 0;
        return n;
    };
    sim_inspect(90, [&] {
        EXPECT_EQ(black_beyond_the_box(), 0);
        EXPECT_GT(mark_under_cell(24), 0);
    });
    sim_at(100, sim_extended(scan_right));
    sim_at(120, sim_extended(scan_right));
    sim_at(140, sim_key('Z'));  // no room
    sim_inspect(160, [&] {
        EXPECT_EQ(black_beyond_the_box(), 0);
        EXPECT_GT(mark_under_cell(24), 0);
    });
    sim_at(200, sim_extended(scan_delete));  // the Y under the cursor
    sim_at(220, sim_key(key_backspace));     // the X before it
    sim_at(240, sim_key('z'));               // 23 characters leave room for one
    sim_at(260, sim_key(key_enter));
    EXPECT_EQ(edit_name(full), "ABCDEFGHIJKLMNOPQRSTUVWz");
}

TEST_F(person_form_test, a_left_press_outside_the_box_ends_editing_and_stays_down) {
    sim_type(100, "ab");
    sim_click(200, box_x + 10, box_y + 7);     // inside: nothing
    sim_click(300, box_x, box_y + 14);         // on the outline: nothing
    sim_click(400, box_x + 100, box_y + 30, mouse_right_button);
    sim_at(500, sim_move(100, 100));
    sim_at(510, sim_button_down(mouse_left_button));
    EXPECT_EQ(edit_name("x"), "xab");
    EXPECT_GE(end_ms, 510u);
    EXPECT_EQ(buttons_at_end, mouse_left_button) << "the press is left to the caller";
}

// ---- check_person ----

TEST_F(person_form_test, the_age_text_converts_as_the_platform_reads_integers_within_a_byte) {
    struct case_t {
        const char* text;
        bool accepted;
        uint8_t age;
    };
    const case_t cases[] = {
        {"12", true, 12},   {" 12", true, 12},  {"12 ", false, 0}, {"", false, 0},   {"$1F", true, 31},
        {"3x", false, 0},   {"300", false, 0},  {"-1", false, 0},  {"0", true, 0},   {"255", true, 255},
        {"+7", true, 7},    {"-", false, 0},    {"  ", false, 0},  {"256", false, 0}, {"$FF", true, 255},
    };
    const bytes wrong_age = warning_shown(warn_wrong_age);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        fresh_menu();
        set_counted_text(current_person.name, "ANNA");
        set_counted_text(current_person.group, " ");  // blanks count as filled in
        current_person.age = 99;
        draw_person_form(false, true);
        const bytes form = sim_frame();
        bytes during;
        if (!c.accepted) {
            sim_inspect(100, [&] { during = sim_frame(); });
            sim_click(200, warning_button_x, warning_button_y);
        }
        EXPECT_EQ(check_person(c.text), c.accepted);
        EXPECT_EQ(current_person.age, c.age);
        if (!c.accepted) {
            EXPECT_EQ(warning_area(during), wrong_age);
            EXPECT_EQ(sim_frame(), form) << "the warning puts the screen back";
        }
        EXPECT_TRUE(sim_script_done());
    }
}

TEST_F(person_form_test, a_missing_name_or_group_shows_only_missing_data) {
    const bytes missing = warning_shown(warn_missing_data);
    EXPECT_NE(missing, warning_shown(warn_wrong_age));
    for (const char* empty : {"name", "group"}) {
        SCOPED_TRACE(empty);
        fresh_menu();
        set_counted_text(current_person.name, std::string(empty) == "name" ? "" : "ANNA");
        set_counted_text(current_person.group, std::string(empty) == "group" ? "" : "A1");
        current_person.age = 77;
        draw_person_form(false, true);
        const bytes form = sim_frame();
        bytes during;
        sim_inspect(100, [&] { during = sim_frame(); });
        sim_at(150, sim_key(key_enter));  // no key closes a warning
        sim_click(200, warning_button_x, warning_button_y);
        EXPECT_FALSE(check_person("3x"));  // a second warning would wait for ever
        EXPECT_EQ(warning_area(during), missing);
        EXPECT_EQ(current_person.age, 77) << "the age is not looked at";
        EXPECT_EQ(sim_frame(), form);
        EXPECT_TRUE(mouse_pointer_visible());
    }
}
