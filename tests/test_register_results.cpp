// The results table and the export block of a visit.
#include "process_support.h"
#include "register/export.h"
#include "register/results_table.h"
#include "register_fixture.h"

namespace {

// Both buttons of the results table lie at the same height, so only x tells them apart.
constexpr int export_x = 200, back_x = 320, buttons_y = 322;

// Column A of setting s (0..2) is centred on 145 + 178 s, column B on 230 + 178 s.
int column_x(int s, bool b) { return (b ? 230 : 145) + 178 * s; }
// The rows of values, from "Colour" down to "Sound-RT Sound".
constexpr int row_y[] = {120, 145, 170, 195, 220, 245, 270};

// Results are set straight in current_person and then either shown by results_table() or written
// by export_results(). The expected export text is spelled out here byte by byte, so a changed
// blank or line end fails a test.
class results_test : public register_test {
protected:
    // Takes over every byte, including zero bytes and end-of-file marks, which a conversion from a
    // C string could cut short.
    static std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()); }

    // Binary mode keeps line ends and the mark 0x1a exactly as given. The unnamed stream is closed
    // at the end of the statement, so the file is complete before the export opens it.
    static void write_text(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
    }

    // A cell's pixels: 81 x 8 around its centre, clear of every grid line.
    static bytes cell_area(const bytes& frame, int x, int y) { return region(frame, x - 40, y, x + 40, y + 7); }

    // The cell as `text` shows it, drawn on the screen (which is left changed).
    static bytes cell_showing(int x, int y, const std::string& text) {
        // The cell is first filled with the table's background, so nothing of an earlier text
        // stays behind. The text is then drawn with the cell's centre as x and its top as y.
        set_fill_style(solid_fill, 7);
        bar(x - 40, y, x + 40, y + 7);
        set_text_style(default_font, 0, 0);
        set_text_justify(center_text, top_text);
        set_color(0);
        out_text_xy(x, y, text);
        return cell_area(sim_frame(), x, y);
    }

    // Sets only the name, the group and the date; results already in current_person stay as they
    // are.
    static void set_person(const std::string& name, const std::string& group, int day, int month, int year) {
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, group);
        current_person.day = static_cast<uint16_t>(day);
        current_person.month = static_cast<uint16_t>(month);
        current_person.year = static_cast<uint16_t>(year);
    }

    // The visit in which only the colour reaction-time test was run.
    static void only_colour_rt() {
        // The tests with scores are left untouched, so each colour decision time stays 0 and its
        // difference from the reaction time comes out negative.
        set_person("ANNA", "A1", 7, 3, 2000);
        const double left[] = {0.345, 0.312, 1.25}, right[] = {0.298, 0.401, 12.034};
        for (int s = 0; s < 3; ++s) {
            current_person.rt_colour_results[s].left_time = to_real6(left[s]);
            current_person.rt_colour_results[s].right_time = to_real6(right[s]);
        }
    }

    // The date is passed as finished text, because day and month are written without leading
    // zeros, as in 7/3/2000.
    static std::string block_head(const std::string& name, const std::string& group, const std::string& date) {
        return "Name : " + name + "\r\nGroup : " + group + "\r\nDate : " + date +
               "\r\nTest, Setting 1, ,Setting 2, ,Setting 3\r\n"
               " ,Score/Time, Time/Time, Score/Time, Time/Time, Score/Time, Time/Time\r\n";
    }
    // Between the separators a score takes at least two places and a time at least six. Longer
    // values widen their column: 5 is written with a blank before it, 10 without one, and -12
    // takes three places.
    static const std::string& untested_values() {
        static const std::string v = " 0,  0.000,  0,  0.000,  0,  0.000";
        return v;
    }
    // Six times, left and right for each of the three settings. The lines of reaction times and of
    // differences use this form because they hold no scores.
    static const std::string& zero_times() {
        static const std::string v = " 0.000,  0.000,  0.000,  0.000,  0.000,  0.000";
        return v;
    }

    // The block of the visit of only_colour_rt().
    static std::string colour_rt_block() {
        // A difference is the decision time minus the reaction time, here 0 - 0.345 = -0.345. The
        // export writes negative differences out, where the table shows only a dash.
        return block_head("ANNA", "A1", "7/3/2000") +
               "The ability of colour shades discrimination, " + untested_values() + "\r\n" +
               "The ability of speed discrimination, " + untested_values() + "\r\n" +
               "The ability of pitches of a tone discrimination , " + untested_values() + "\r\n" +
               "Colour RT,  0.345,  0.298,  0.312,  0.401,  1.250, 12.034\r\n" +
               "Sound RT, " + zero_times() + "\r\n" +
               "Colour-RT Colour, -0.345, -0.298, -0.312, -0.401, -1.250, -12.034\r\n" +
               "Sound-RT Sound, " + zero_times() + "\r\n" +
               " , \r\n";
    }
};

}  // namespace

// ---- the table ----

TEST(results_cells, scores_times_and_differences) {
    struct case_t {
        std::string (*format)(double);
        double value;
        const char* text;
    };
    // Wraps score_cell so that it takes a double like the other two. The lambda captures nothing
    // and can therefore be stored as a plain function pointer.
    const auto score = [](double v) { return score_cell(static_cast<int16_t>(v)); };
    // The sign and the zero are judged before rounding. A time of 0.0004 is shown as 0.000 and not
    // as a dash, and a difference of -0.0004 is a dash although it would round to zero. Negative
    // zero is not below zero, so it is shown as 0.000.
    const case_t cases[] = {
        {score, 0, "-"},          {score, 5, "  5"},        {score, 12, " 12"},          {score, -3, " -3"},
        {score, -12, "-12"},      {time_cell, 0.0, "-"},    {time_cell, 0.452, "0.452"}, {time_cell, 12.034, "12.034"},
        {time_cell, -0.1, "-0.100"}, {time_cell, 0.0004, "0.000"}, {difference_cell, 0.0, "0.000"},
        {difference_cell, 0.12, "0.120"}, {difference_cell, -0.12, "-"}, {difference_cell, 123.4564, "123.456"},
        {difference_cell, -0.0004, "-"}, {difference_cell, 0.0004, "0.000"}, {difference_cell, -0.0, "0.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(c.value), c.text) << c.value;
}

TEST_F(results_test, the_table_shows_each_result_in_its_cell) {
    only_colour_rt();
    // A score of 0 is shown as a dash, but its time still appears, and the differences use it:
    // 0.465 - 0.345 = 0.120.
    current_person.shade_results[0] = {0, to_real6(0.465)};  // as many right as wrong
    current_person.shade_results[1] = {-12, to_real6(0.5)};
    current_person.shade_results[2] = {5, to_real6(12.034)};
    current_person.rt_colour_results[0] = {to_real6(0.345), to_real6(0.345)};
    // One setting with both signs: 0.5 - 0.62 is negative and gives a dash, while 0.5 - 0.38 gives
    // 0.120.
    current_person.rt_colour_results[1] = {to_real6(0.62), to_real6(0.38)};
    // Clears the times set by only_colour_rt(), so the differences of the third setting are the
    // whole decision time, 12.034.
    current_person.rt_colour_results[2] = {};
    // The pitch test was not run, so 0 - 0.2 is negative and this one cell of the last row is a
    // dash among zeros.
    current_person.rt_sound_results[1].left_time = to_real6(0.2);
    set_counted_text(current_person.name, std::string(25, 'W'));
    const std::vector<std::vector<std::string>> expected = {
        {"-", "0.465", "-12", "0.500", "  5", "12.034"},     // Colour
        {"-", "-", "-", "-", "-", "-"},                      // Speed
        {"-", "-", "-", "-", "-", "-"},                      // Sound
        {"0.345", "0.345", "0.620", "0.380", "-", "-"},      // RT Colour
        {"-", "-", "0.200", "-", "-", "-"},                  // RT Sound
        {"0.120", "0.120", "-", "0.120", "12.034", "12.034"},  // Colour-RT Colour
        {"0.000", "0.000", "-", "0.000", "0.000", "0.000"},  // Sound-RT Sound
    };
    bytes table;
    // The table has to be copied while it is open, as Back draws the main menu over it.
    sim_inspect(100, [&] { table = sim_frame(); });
    sim_click(200, back_x, buttons_y);
    results_table();

    for (size_t r = 0; r < expected.size(); ++r) {
        for (int s = 0; s < 3; ++s) {
            for (bool b : {false, true}) {
                // The second setting's column B, for example, is entry 2 * 1 + 1 = 3 of its row
                // and is centred on 230 + 178 = 408.
                const int x = column_x(s, b), y = row_y[r];
                EXPECT_EQ(cell_area(table, x, y), cell_showing(x, y, expected[r][2 * s + (b ? 1 : 0)]))
                    << "row " << r << " setting " << s + 1 << (b ? " B" : " A");
            }
        }
    }
    // The 25 letters are 200 pixels wide, so from x = 30 the name ends just before 230 and lies
    // within the region checked next.
    EXPECT_EQ(pixels_of_colour(table, 0, 0, 29, 50, 0), 0) << "a long name starts at x = 30";
    EXPECT_GT(pixels_of_colour(table, 30, 0, 240, 50, 0), 0);
}

TEST_F(results_test, export_appends_a_block_per_click_and_back_draws_the_main_menu) {
    const bytes menu = sim_frame();
    only_colour_rt();
    sim_click(100, export_x, buttons_y);
    sim_click(200, export_x, buttons_y);
    sim_click(300, export_x, buttons_y);
    sim_at(400, sim_key('\r'));  // no key is looked at
    sim_click(500, back_x, buttons_y);
    results_table();
    // Three whole blocks, one after the other: each click writes the block again, head included,
    // and replaces nothing.
    EXPECT_EQ(text_of(file_bytes(export_file)), colour_rt_block() + colour_rt_block() + colour_rt_block());
    EXPECT_EQ(sim_frame(), menu);
    EXPECT_TRUE(mouse_pointer_visible());
    EXPECT_GE(sim_now_ms(), 560u);
}

// export.txt locked by another station: Export says so in a window and the
// program goes on; Ok brings back the table as it was, and Export once the
// other station has let go appends the block.
TEST_F(results_test, export_while_another_station_holds_export_txt_says_it_is_busy_and_can_be_tried_again) {
    // The file must exist before the other process can lock it, and its text shows later that the
    // failed export changed nothing.
    write_text(export_file, "before\r\n");
    process_support::lock_holder holder;
    ASSERT_TRUE(holder.start(export_file));
    sim_options o;
    o.lock_wait_ms = 20;  // the real wait; the program's own costs its virtual time
    // start() begins a new simulation with these options, so graphics, mouse and main menu have to
    // be set up again before the table is opened.
    start(o);
    init_graphics();
    init_mouse();
    draw_main_menu();
    only_colour_rt();
    bytes table, busy, after_ok;
    sim_inspect(100, [&] { table = sim_frame(); });
    sim_click(200, export_x, buttons_y);
    // The look comes long after the click at 200, because Export first waits for the lock in
    // virtual time before it gives up and opens the window.
    sim_inspect(11000, [&] { busy = sim_frame(); });
    sim_click(11500, 320, 220);  // Ok
    sim_inspect(12000, [&] {
        after_ok = sim_frame();
        // The lock is let go from inside the script, after the window has been closed, so the
        // first Export surely meets it and the second does not.
        holder.release_it();
    });
    sim_click(12500, export_x, buttons_y);
    sim_click(13000, back_x, buttons_y);
    // -1 stands for a return without a halt; a run-time error would give its own number, as the
    // full disk test below shows.
    EXPECT_EQ(sim_run([] { results_table(); }), -1) << "the program goes on";

    EXPECT_NE(busy, table);
    EXPECT_GT(pixels_of_colour(busy, 171, 160, 469, 200, 0), 100) << "the message in its window";
    EXPECT_EQ(after_ok, table) << "the table as it was";
    // Only one block follows the old text, so the attempt that met the lock left no part of a
    // block behind.
    EXPECT_EQ(text_of(file_bytes(export_file)), "before\r\n" + colour_rt_block());
    EXPECT_TRUE(sim_console_output().empty());
}

// ---- export.txt ----

TEST_F(results_test, a_visit_without_tests_exports_zeros_everywhere) {
    // An empty group is exported as well, as a line that ends after the colon and its blank;
    // export_results() does not check the entries.
    set_person("BERT", "", 22, 12, 2026);
    export_results();
    EXPECT_EQ(text_of(file_bytes(export_file)),
              block_head("BERT", "", "22/12/2026") + "The ability of colour shades discrimination, " +
                  untested_values() + "\r\nThe ability of speed discrimination, " + untested_values() +
                  "\r\nThe ability of pitches of a tone discrimination , " + untested_values() +
                  "\r\nColour RT, " + zero_times() + "\r\nSound RT, " + zero_times() +
                  "\r\nColour-RT Colour, " + zero_times() + "\r\nSound-RT Sound, " + zero_times() + "\r\n , \r\n");
}

TEST_F(results_test, scores_and_times_keep_their_sign_and_width) {
    set_person("M\x81LLER \x94", "\x84\xa2", 1, 10, 1999);  // accented letters as stored
    current_person.shade_results[0] = {5, to_real6(0.452)};
    current_person.shade_results[1] = {10, to_real6(0.398)};
    current_person.shade_results[2] = {-2, to_real6(0.612)};
    // Both values are wider than their columns, -12 by one place and 123.456 by one, and must be
    // written in full, not cut.
    current_person.speed_results[0] = {-12, to_real6(123.456)};
    // Together with the reaction times in the next line this gives both signs: 0.4 - 0.1 = 0.300
    // and 0.4 - 0.5 = -0.100.
    current_person.pitch_results[2] = {12, to_real6(0.4)};
    current_person.rt_sound_results[2] = {to_real6(0.1), to_real6(0.5)};
    export_results();
    EXPECT_EQ(text_of(file_bytes(export_file)),
              block_head("M\x81LLER \x94", "\x84\xa2", "1/10/1999") +
                  "The ability of colour shades discrimination,  5,  0.452, 10,  0.398, -2,  0.612\r\n"
                  "The ability of speed discrimination, -12, 123.456,  0,  0.000,  0,  0.000\r\n"
                  "The ability of pitches of a tone discrimination ,  0,  0.000,  0,  0.000, 12,  0.400\r\n"
                  "Colour RT, " + zero_times() + "\r\n" +
                  "Sound RT,  0.000,  0.000,  0.000,  0.000,  0.100,  0.500\r\n"
                  "Colour-RT Colour,  0.452,  0.452,  0.398,  0.398,  0.612,  0.612\r\n"
                  "Sound-RT Sound,  0.000,  0.000,  0.000,  0.000,  0.300, -0.100\r\n"
                  " , \r\n");
}

// A decision time a fraction of a millisecond shorter than the reaction
// time is a negative difference like any other, also in export.txt.
TEST_F(results_test, a_difference_that_rounds_to_zero_keeps_its_sign) {
    set_person("CARL", "G", 2, 1, 2027);
    current_person.pitch_results[0] = {3, to_real6(0.4)};
    // The left difference is 0.4 - 0.4004 = -0.0004 and is written as -0.000; the right one is 0.4
    // - 0.3996 = 0.0004 and is written as 0.000.
    current_person.rt_sound_results[0] = {to_real6(0.4004), to_real6(0.3996)};
    export_results();
    const std::string text = text_of(file_bytes(export_file));
    // The line is searched for with its line ends on both sides, so it must match from its first
    // to its last character.
    EXPECT_NE(text.find("\r\nSound-RT Sound, -0.000,  0.000,  0.000,  0.000,  0.000,  0.000\r\n"),
              std::string::npos)
        << text;
}

TEST_F(results_test, an_end_of_file_mark_in_the_last_128_bytes_is_replaced_by_the_block) {
    struct case_t {
        const char* what;
        std::string before;
        std::string kept;
    };
    // This text is 204 bytes long with a mark at offset 1. With two marks behind it there are 206
    // bytes, the last 128 begin at offset 78, and the first mark found is the one at 204.
    const std::string long_text = "A\x1a" + std::string(200, 'x') + "\r\n";
    const case_t cases[] = {
        {"a mark at the end", "old\r\n\x1a", "old\r\n"},
        {"the first mark of the last 128 bytes", long_text + "\x1a\x1a", long_text},
        {"a mark followed by text", "old\x1atail", "old"},
        {"a mark further back stays", long_text + std::string(130, 'y'), long_text + std::string(130, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh state and its own file, so no block of the case before is
        // left in it.
        fresh_menu();
        only_colour_rt();
        write_text(export_file, c.before);
        export_results();
        // Everything from the mark on is dropped, including text behind it: old, mark, tail keeps
        // only old. A mark outside the last 128 bytes stays where it is, and the block goes to the
        // very end.
        EXPECT_EQ(text_of(file_bytes(export_file)), c.kept + colour_rt_block());
    }
}

TEST_F(results_test, a_full_disk_stops_the_program_with_the_write_error) {
    sim_options full;
    // The head of the block alone is longer than 100 bytes, so the disk is full before the block
    // is complete.
    full.disk_free_bytes = 100;
    start(full);
    only_colour_rt();
    EXPECT_EQ(sim_run([] { export_results(); }), 101);
    // Stops the test here if there is no line, since the next check reads the first one.
    ASSERT_EQ(sim_console_output().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves the rest of it open.
    EXPECT_EQ(sim_console_output()[0].rfind("Runtime error 101", 0), 0u);
}
