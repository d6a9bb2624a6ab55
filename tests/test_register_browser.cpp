// The Find... window: pages of ten stored visits, the mark, No and Yes.
#include <filesystem>

#include "register/person_browser.h"
#include "register/person_form.h"
#include "register_fixture.h"
#include "ui/last_key.h"

namespace {

// Places to click: the page buttons, No, Yes, and the middle of row i.
constexpr int previous_x = 210, next_x = 255, no_x = 305, yes_x = 360, buttons_y = 230;
constexpr int row_click_x = 250;
// Rows are 12 pixels high from y = 97, so adding 6 keeps a click clear of the boundaries: row 0 is
// clicked at 103, row 9 at 211.
int row_click_y(int row) { return 97 + 12 * row + 6; }

// Each test scripts its clicks, keys and frame captures first and then calls browse_persons, which
// plays them until No, Yes or Enter closes the window. The captured frames are therefore compared
// after it returns, against a list that list_showing draws itself.
class browser_test : public register_test {
protected:
    // n visits named P0001, P0002, ...
    static void store_numbered(int n) {
        std::vector<person_record> records;
        for (int i = 1; i <= n; ++i) {
            std::string name = std::to_string(i);
            // Pads to four digits, so 7 becomes P0007 and 3000 becomes P3000. The min keeps the
            // unsigned subtraction from wrapping on a longer number.
            records.push_back(stored("P" + std::string(4 - std::min<size_t>(4, name.size()), '0') + name));
        }
        write_records(records);
    }

    // The Person window over the main menu, as the browser finds it; the
    // person on it is not the one the browser will fill.
    void draw_person_window() {
        // Values that no stored visit has, so anything left over or wrongly cleared shows up in
        // the comparisons.
        set_counted_text(current_person.name, "OLD");
        set_counted_text(current_person.group, "OLDGROUP");
        current_person.age = 44;
        current_person.gender = 0;
        current_person.year = 1999;
        current_person.visit_no = 9;
        current_person.speed_results[0].score = -3;
        draw_person_form(false, true);
    }

    // The list area as it shows `rows` with the mark at row `mark`: drawn on
    // the screen for comparison, then the screen is put back.
    static bytes list_showing(const std::vector<std::string>& rows, int mark) {
        // The buffer is sized for the same rectangle that get_image saves and put_image restores;
        // change the corners together.
        std::vector<uint8_t> keep(image_size(181, 89, 399, 219));
        get_image(181, 89, 399, 219, keep.data());
        // Just the pixels are put back at the end. The fill style, text settings and colour stay
        // as set here, so call this after browse_persons has returned, not from a capture during
        // it.
        set_fill_style(solid_fill, 15);
        bar(181, 89, 399, 219);
        set_text_style(default_font, 0, 0);
        set_text_justify(left_text, top_text);
        set_color(0);
        for (size_t i = 0; i < rows.size(); ++i) out_text_xy(192, 97 + 12 * static_cast<int>(i), rows[i]);
        out_text_xy(183, 97 + 12 * mark, "*");
        // Must be taken before put_image, which wipes the drawn list off the screen again.
        bytes shown = list_area(sim_frame());
        put_image(181, 89, keep.data(), copy_put);
        return shown;
    }
    static bytes list_area(const bytes& frame) { return region(frame, 181, 89, 399, 219); }

    static std::vector<std::string> numbered_rows(int first, int last) {
        std::vector<std::string> rows;
        for (int i = first; i <= last; ++i) {
            std::string n = std::to_string(i);
            // Holds for numbers up to 9999; with five digits the unsigned pad length would wrap.
            rows.push_back("P" + std::string(4 - n.size(), '0') + n);
        }
        return rows;
    }

    // Caption colours of a page button: 4 inactive, 0 active.
    static bool page_button_active(const bytes& frame, int click_x) {
        // Black must be present exactly when colour 4 is absent. A caption with both colours, or
        // with neither, fails here instead of passing for one of the two states.
        EXPECT_EQ(pixels_of_colour(frame, click_x - 18, 222, click_x + 18, 238, 0) > 0,
                  pixels_of_colour(frame, click_x - 18, 222, click_x + 18, 238, 4) == 0);
        return pixels_of_colour(frame, click_x - 18, 222, click_x + 18, 238, 4) == 0;
    }
};

}  // namespace

TEST_F(browser_test, ten_records_are_one_page_with_both_page_buttons_inactive) {
    store_numbered(10);
    draw_person_window();
    bytes opened, after_page_clicks;
    // The lambda runs when the simulated clock reaches 100 ms inside browse_persons, so it
    // captures by reference a variable that must outlive that call.
    sim_inspect(100, [&] { opened = sim_frame(); });
    sim_click(200, next_x, buttons_y);
    sim_click(300, previous_x, buttons_y);
    sim_inspect(400, [&] { after_page_clicks = sim_frame(); });
    // Row 9 is the tenth visit of page 1. Getting P0010 below also shows that the page clicks did
    // not turn the page.
    sim_click(500, row_click_x, row_click_y(9));
    sim_click(600, yes_x, buttons_y);
    browse_persons(current_person);

    EXPECT_EQ(list_area(opened), list_showing(numbered_rows(1, 10), 0));
    EXPECT_FALSE(page_button_active(opened, previous_x));
    EXPECT_FALSE(page_button_active(opened, next_x));
    EXPECT_EQ(after_page_clicks, opened) << "inactive page buttons do not react";
    EXPECT_EQ(counted_text(current_person.name), "P0010");
}

TEST_F(browser_test, eleven_records_page_two_shows_one_row_and_the_mark_stays_on_it) {
    store_numbered(11);
    draw_person_window();
    bytes first, second, after_row_click, back;
    sim_inspect(100, [&] { first = sim_frame(); });
    sim_click(200, next_x, buttons_y);
    sim_inspect(300, [&] { second = sim_frame(); });
    // Row 5 is empty on page 2, which holds just P0011, so the frame must not change.
    sim_click(400, row_click_x, row_click_y(5));
    sim_click(500, next_x, buttons_y);  // inactive now
    sim_inspect(600, [&] { after_row_click = sim_frame(); });
    sim_click(700, previous_x, buttons_y);
    sim_inspect(800, [&] { back = sim_frame(); });
    // No row is clicked after this turn: Yes has to take the first row, which the new page marks
    // by itself.
    sim_click(900, next_x, buttons_y);
    sim_click(1000, yes_x, buttons_y);
    browse_persons(current_person);

    EXPECT_TRUE(page_button_active(first, next_x));
    EXPECT_FALSE(page_button_active(first, previous_x));
    EXPECT_EQ(list_area(second), list_showing({"P0011"}, 0));
    EXPECT_TRUE(page_button_active(second, previous_x));
    EXPECT_FALSE(page_button_active(second, next_x));
    EXPECT_EQ(after_row_click, second);
    EXPECT_EQ(back, first) << "page 1 again, with the first row marked";
    EXPECT_EQ(counted_text(current_person.name), "P0011");
}

TEST_F(browser_test, later_visits_are_listed_with_their_number) {
    write_records({stored("ANNA", 1), stored("BERT", 1), stored("ANNA", 2), stored("ANNA", 3), stored("", 1)});
    draw_person_window();
    bytes opened;
    sim_inspect(100, [&] { opened = sim_frame(); });
    sim_click(200, no_x, buttons_y);
    browse_persons(current_person);
    // Five records give four rows: a first visit shows the bare name, a later one its number and a
    // dot before it, and the record with an empty name is left out.
    EXPECT_EQ(list_area(opened), list_showing({"ANNA", "BERT", "2.ANNA", "3.ANNA"}, 0));
}

TEST_F(browser_test, the_mark_follows_a_held_press_but_not_onto_a_row_boundary) {
    store_numbered(23);
    draw_person_window();
    bytes on_boundary, dragged;
    // Boundaries lie at 97 + 12 * k, here k = 1. Pressing on one leaves the mark on row 0.
    sim_at(100, sim_move(row_click_x, 109));  // between rows 0 and 1
    sim_at(110, sim_button_down(mouse_left_button));
    sim_inspect(150, [&] { on_boundary = sim_frame(); });
    sim_at(200, sim_move(row_click_x, row_click_y(2)));
    sim_at(250, sim_move(row_click_x, row_click_y(4)));
    // 97 + 12 * 4 = 145. The mark stays on row 4, where the drag last put it.
    sim_at(300, sim_move(row_click_x, 145));  // the boundary between rows 3 and 4
    sim_inspect(350, [&] { dragged = sim_frame(); });
    sim_at(400, sim_button_up(mouse_left_button));
    // Esc does not close the window; the Enter after it does, and takes row 4, the fifth visit.
    sim_at(500, sim_key(key_esc));
    sim_at(600, sim_key(key_enter));
    browse_persons(current_person);

    EXPECT_EQ(list_area(on_boundary), list_showing(numbered_rows(1, 10), 0));
    EXPECT_EQ(list_area(dragged), list_showing(numbered_rows(1, 10), 4));
    EXPECT_EQ(counted_text(current_person.name), "P0005");
    EXPECT_EQ(input_state.last_key, 0) << "Enter is taken";
}

TEST_F(browser_test, yes_and_enter_take_over_the_marked_visit_but_not_its_number) {
    person_record third = stored("ANNA", 3, 0);
    // Fields set away from the plain stored record, so the comparison below covers more than the
    // name.
    third.gender = 1;
    third.rt_colour_results[2].left_time = to_real6(0.345);
    write_records({stored("BERT"), stored("ANNA"), third});
    for (bool by_enter : {false, true}) {
        SCOPED_TRACE(by_enter ? "Enter" : "Yes");
        fresh_menu();
        // The expected final screen, with the form redrawn as it looks once a record is loaded. It
        // is made before the script is laid down.
        const bytes look_active = reference([&] {
            draw_person_window();
            draw_person_form(false, false);
        });
        draw_person_window();
        sim_click(100, row_click_x, row_click_y(2));
        if (by_enter) {
            sim_at(300, sim_key(key_esc));
            sim_at(400, sim_key(key_enter));
        } else {
            sim_click(300, yes_x, buttons_y);
        }
        browse_persons(current_person);

        person_record expected = third;
        expected.visit_no = 9;  // kept from before
        // Compares the whole record byte by byte, so a field that was not taken over fails too.
        EXPECT_EQ(0, std::memcmp(&current_person, &expected, sizeof expected));
        EXPECT_TRUE(person_screens.record_loaded);
        EXPECT_EQ(sim_frame(), look_active) << "the screen is back, with Look.. active";
        EXPECT_TRUE(mouse_pointer_visible());
    }
}

TEST_F(browser_test, no_clears_the_person_and_greys_look) {
    store_numbered(3);
    const bytes look_inactive = reference([&] { draw_person_window(); });
    draw_person_window();
    // Copied now because browse_persons overwrites current_person.
    const person_record before = current_person;
    // Starts from a loaded record with Look.. active; otherwise the two checks at the end would
    // hold without No doing anything.
    person_screens.record_loaded = true;
    draw_person_form(false, false);
    sim_click(100, row_click_x, row_click_y(1));
    sim_click(200, no_x, buttons_y);
    browse_persons(current_person);

    // No zeroes the name, group, age and results, even with a row marked, but keeps the gender,
    // the date and the visit number.
    person_record expected{};
    expected.gender = before.gender;
    expected.year = before.year;
    expected.month = before.month;
    expected.day = before.day;
    expected.visit_no = before.visit_no;
    EXPECT_EQ(0, std::memcmp(&current_person, &expected, sizeof expected));
    EXPECT_FALSE(person_screens.record_loaded);
    EXPECT_EQ(sim_frame(), look_inactive);
}

TEST_F(browser_test, every_page_of_a_large_register_can_be_reached) {
    // More pages than the 255 that fit in one byte, so a page number kept in a byte would fail
    // here.
    store_numbered(3000);  // 300 pages
    draw_person_window();
    // 299 clicks lead from page 1 to page 300, the last at 29900 ms, before the capture at 30100.
    // Page 300 starts at visit 299 * 10 + 1 = 2991.
    for (int i = 0; i < 299; ++i) sim_click(100 + 100 * static_cast<uint64_t>(i), next_x, buttons_y);
    bytes last;
    sim_inspect(30100, [&] { last = sim_frame(); });
    sim_click(30200, next_x, buttons_y);
    sim_click(30300, row_click_x, row_click_y(9));
    sim_click(30400, yes_x, buttons_y);
    browse_persons(current_person);
    EXPECT_EQ(list_area(last), list_showing(numbered_rows(2991, 3000), 0));
    EXPECT_FALSE(page_button_active(last, next_x));
    EXPECT_EQ(counted_text(current_person.name), "P3000");
}

TEST_F(browser_test, without_people_dat_nothing_happens) {
    const bytes before = sim_frame();
    browse_persons(current_person);
    EXPECT_EQ(sim_frame(), before);
    // The simulated clock has not moved, so the browser returned without waiting for input; no
    // script was laid down to end such a wait.
    EXPECT_EQ(sim_now_ms(), 0u);
}

TEST_F(browser_test, a_register_that_is_not_whole_records_stops_at_the_count) {
    write_records({stored("ANNA")});
    // One byte beyond a whole record is enough: the size is no longer a multiple of the record
    // size.
    std::filesystem::resize_file("people.dat", sizeof(person_record) + 1);
    EXPECT_EQ(sim_run([&] { browse_persons(current_person); }), 100);
    // rfind from position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(sim_console_output().at(0).rfind("Runtime error 100", 0), 0u);
}
