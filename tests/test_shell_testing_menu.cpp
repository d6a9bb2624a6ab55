// The TESTING menu, and the road of one visit from the Person screen to
// export.txt.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "battery_fixture.h"
#include "register/export.h"
#include "register/people_file.h"
#include "register/results_table.h"
#include "shell/main_menu.h"
#include "shell/testing_menu.h"
#include "ui/buttons.h"
#include "ui/main_menu_screen.h"

namespace {

using frame = std::vector<uint8_t>;

// Centres of the buttons: TESTING menu (x 320, y = top + 20), main menu,
// the Person window and the results table.
constexpr int menu_x = 320;
// Button tops are those in expected_menu: RT colour at 235 gives 255, All tests at 345 gives 365,
// Table at 400 gives 420.
constexpr int rt_colour_y = 255, all_tests_y = 365, table_y = 420;
constexpr int person_y = 90, testing_y = 210;
constexpr int male_x = 305, gender_y = 201, ok_x = 390, ok_y = 230;
constexpr int export_x = 200, back_x = 320, table_buttons_y = 322;

// The helpers that draw a reference frame restart the machine, so they are called before a test
// scripts its input, or after the screen under test has been left and its frames are kept.
class testing_menu_test : public battery_test {
protected:
    // The TESTING screen as it is laid out: grey, the red Triplex heading
    // and the seven buttons.
    frame expected_menu() {
        // A split of 18 falls just behind "Ability of colour " and one of 17 behind "Ability of
        // sound ", so the caption is divided between words. The frame is compared pixel by pixel,
        // so captions, places and colours must all match the real screen.
        struct row { const char* caption; int y; uint8_t split; };
        const row rows[] = {
            {"Ability of colour shades discrimination", 70, 18},
            {"Abiliy of speed discrimination", 125, 0},
            {"Ability of sound pitches discrimination", 180, 17},
            {"RT colour", 235, 0},
            {"RT sound", 290, 0},
            {"All tests", 345, 0},
            {"Table", 400, 0},
        };
        sim_start({});
        init_graphics();
        set_fill_style(solid_fill, 7);
        bar(0, 0, 639, 479);
        set_color(4);
        set_text_style(triplex_font, 0, 0);
        set_text_justify(center_text, top_text);
        out_text_xy(320, 20, "TESTING");
        set_text_style(default_font, 0, 0);
        for (const row& r : rows) draw_button(185, r.y, 270, 40, r.caption, 8, 15, r.split);
        frame f = sim_frame();
        restart();
        return f;
    }

    // The main menu alone, as draw_main_menu leaves it.
    frame main_menu_frame() {
        sim_start({});
        init_graphics();
        draw_main_menu();
        frame f = sim_frame();
        restart();
        return f;
    }

    // The results table of the person now in memory.
    frame results_table_frame() {
        // The person is put back after each restart, so the table is drawn from the same results
        // and the caller finds the record unchanged.
        const person_record kept = current_person;
        restart();
        current_person = kept;
        frame f;
        // The frame is taken at 100, while the table waits; the click on Back at 200 is what makes
        // results_table return.
        sim_inspect(100, [&] { f = sim_frame(); });
        sim_click(200, back_x, table_buttons_y);
        results_table();
        restart();
        current_person = kept;
        return f;
    }

    // Opened as binary so that the \r\n line ends and the record bytes arrive unchanged.
    static std::string file_text(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The records of people.dat, the insignificant bytes behind the
    // lengths of name and group made zero.
    static std::vector<person_record> stored_records() {
        // A size that is no multiple of the record fails the test here, but the whole records are
        // still returned. An empty file gives an empty list, and the copy is skipped for it.
        const std::string bytes = file_text(people_file);
        EXPECT_EQ(bytes.size() % sizeof(person_record), 0u);
        std::vector<person_record> records(bytes.size() / sizeof(person_record));
        if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(person_record));
        for (person_record& r : records) {
            // Writing each text back over itself clears what lies behind its length; without this
            // same_record would see leftover bytes as a difference.
            set_counted_text(r.name, counted_text(r.name));
            set_counted_text(r.group, counted_text(r.group));
        }
        return records;
    }

    // A visit of a man, dated the simulated machine's day, without results.
    static person_record visit(const std::string& name, const std::string& group, uint8_t age) {
        // Starting from all zeros matters: every result and every byte behind the texts must be
        // zero for the byte comparison in same_record.
        person_record r{};
        set_counted_text(r.name, name);
        set_counted_text(r.group, group);
        r.age = age;
        r.gender = 1;
        r.year = 2026;
        r.month = 12;
        r.day = 22;
        return r;
    }

    // Compares every byte, the six-byte reals included, so both records need cleared text tails:
    // visit and stored_records see to that.
    static bool same_record(const person_record& a, const person_record& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};

}  // namespace

// The script tries Esc, letters, Enter, space, F1 and a right click on Table, and looks at the
// screen at 1000. Only then do left clicks on Table at 2000 and on Back at 3000 lead out.
TEST_F(testing_menu_test, the_screen_ignores_keys_and_only_table_leaves_it) {
    const frame expected = expected_menu();
    const frame menu_after = main_menu_frame();
    frame shown, after_keys;
    bool pointer_shown = false;
    sim_inspect(100, [&] {
        shown = sim_frame();
        pointer_shown = mouse_pointer_visible();
    });
    sim_at(200, sim_key(key_esc));
    sim_type(300, "x\r ");
    sim_at(400, sim_extended(scan_f1));
    sim_at(500, sim_key(key_esc));
    sim_click(600, menu_x, table_y, mouse_right_button);
    sim_inspect(1000, [&] { after_keys = sim_frame(); });
    sim_click(2000, menu_x, table_y);
    sim_click(3000, back_x, table_buttons_y);
    testing_menu();

    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(pointer_shown);
    EXPECT_EQ(after_keys, expected) << "no key or right click changes the screen";
    // The click on Back is released at 3060. An earlier return would mean that one of the keys had
    // left the screen.
    EXPECT_GE(sim_now_ms(), 3060u) << "left only through Table and the results table's Back";
    // testing_menu itself draws the main menu again before it returns, so its caller need not.
    EXPECT_EQ(sim_frame(), menu_after);
    EXPECT_TRUE(mouse_pointer_visible());
}

// Runs once with a name and once without. Both show the results table and create people.dat, but a
// visit without a name adds no record, so the file stays empty.
TEST_F(testing_menu_test, table_without_a_test_stores_the_visit_in_memory_and_shows_its_results) {
    struct case_t { const char* name; bool stored; };
    for (const case_t c : {case_t{"anna", true}, case_t{"", false}}) {
        SCOPED_TRACE(c.name);
        restart();
        std::filesystem::remove(people_file);
        // Made before current_person is filled in, because it restarts the machine.
        const frame menu_after = main_menu_frame();
        current_person = visit(c.name, "grp", 30);
        current_person.shade_results[1] = {5, to_real6(0.5)};
        current_person.rt_sound_results[2].right_time = to_real6(0.25);

        person_record expected = current_person;
        // Name and group are stored in capitals, so anna and grp are expected as ANNA and GRP.
        set_counted_text(expected.name, c.stored ? "ANNA" : "");
        set_counted_text(expected.group, "GRP");
        // The file was removed above, so the stored visit is the first and gets number 1, whatever
        // number the record in memory had.
        expected.visit_no = 1;
        current_person.visit_no = 7;  // numbered only when stored

        frame table;
        // At 1000 the results table is open: Table was clicked at 100 and Back follows at 2000.
        sim_inspect(1000, [&] { table = sim_frame(); });
        sim_click(100, menu_x, table_y);
        sim_click(2000, back_x, table_buttons_y);
        testing_menu();
        const frame left_on_screen = sim_frame();

        EXPECT_TRUE(std::filesystem::exists(people_file));
        const auto records = stored_records();
        if (c.stored) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_TRUE(same_record(records[0], expected));
        } else {
            EXPECT_TRUE(records.empty());
        }
        EXPECT_EQ(left_on_screen, menu_after);
        // Comes last because results_table_frame restarts the machine; the screen left by
        // testing_menu was saved before. It draws from current_person as the visit left it, so the
        // capitals are in both frames.
        EXPECT_EQ(table, results_table_frame()) << "the results table of the visit was shown";
    }
}

TEST_F(testing_menu_test, all_tests_runs_the_five_in_order_and_esc_ends_only_the_one_running) {
    void (*const in_order[])() = {shade_test, speed_test, pitch_test, colour_rt_test, sound_rt_test};
    // Each test's first screen, waiting for its first key.
    std::vector<frame> first_screens;
    // Each test is run alone on a machine of its own, and Esc at its first prompt ends it. The
    // frames serve as references for the run through All tests.
    for (auto test : in_order) {
        restart();
        sim_inspect(100, [&] { first_screens.push_back(sim_frame()); });
        sim_at(200, sim_key(key_esc));
        test();
    }
    const frame menu = expected_menu();

    std::vector<frame> shown;
    frame back;
    sim_click(100, menu_x, all_tests_y);
    // One click starts all five. Test i is looked at at 1000 + 1000 * i and ended by Esc half a
    // second later: the third is seen at 3000 and ended at 3500, and the fourth must then begin
    // without another click.
    for (int i = 0; i < 5; ++i) {
        sim_inspect(1000 + 1000 * uint64_t(i), [&] { shown.push_back(sim_frame()); });
        sim_at(1500 + 1000 * uint64_t(i), sim_key(key_esc));
    }
    // The last Esc comes at 5500, so by 7000 the menu must be back, waiting for the click on
    // Table.
    sim_inspect(7000, [&] { back = sim_frame(); });
    sim_click(8000, menu_x, table_y);
    sim_click(9000, back_x, table_buttons_y);
    testing_menu();

    ASSERT_EQ(shown.size(), 5u);
    const char* names[] = {"shades", "speed", "pitch", "RT colour", "RT sound"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shown[size_t(i)], first_screens[size_t(i)]) << names[i];
    EXPECT_EQ(back, menu) << "the TESTING screen is drawn again after the five tests";
    // Every test was ended at its first prompt, before a trial could begin, so nothing may have
    // sounded or been written to a port.
    EXPECT_TRUE(sim_tones().empty());
    EXPECT_TRUE(sim_port_writes().empty());
}

// ---- the whole road of one visit ----

namespace {

// Each hand's press after the signal, held 80 ms.
std::vector<sim_step> both_hands(uint64_t left_ms, uint64_t right_ms) {
    return {{left_ms, sim_shift_down(left_shift_flag)},
            {left_ms + 80, sim_shift_up(left_shift_flag)},
            {right_ms, sim_shift_down(right_shift_flag)},
            {right_ms + 80, sim_shift_up(right_shift_flag)}};
}

// The participant's times: eleven trials at `usual` ms, the last at `last`.
struct hand_times { uint64_t usual, last; };
// The last trial differs so that the mean shows whether it was counted: (11 * 300 + 312) / 12 =
// 301 ms, where leaving it out would give 300. In the same way 24 ms more in the last trial raises
// 200 to 202.
struct setting_times { hand_times left, right; };
// Means: 0.301 / 0.350, 0.250 / 0.401, 0.202 / 0.451 s.
constexpr setting_times participant[3] = {
    {{300, 312}, {350, 350}},
    {{250, 250}, {400, 412}},
    {{200, 224}, {450, 462}},
};

}  // namespace

// Runs the whole program: the Person window fills current_person, RT colour adds its six means,
// Table stores the record in people.dat, Export writes export.txt, and Back, Esc and j end the
// run. Screen, record and text are checked afterwards.
TEST_F(testing_menu_test, one_visit_from_the_person_screen_to_export_txt) {
    {
        // Nine bytes, three for each of the three settings; the file has to exist before
        // run_program loads the settings.
        const uint8_t signals[9] = {63, 0, 0, 0, 63, 0, 0, 0, 63};
        std::ofstream("color.dat", std::ios::binary).write(reinterpret_cast<const char*>(signals), sizeof signals);
    }
    start({});
    // Drawing the reference restarts the machine, so it is made before any input is scripted.
    const frame menu = main_menu_frame();
    start({});

    sim_at(100, sim_key(key_enter));  // closes the Info window
    sim_click(200, menu_x, person_y);
    // Each Enter ends one field: name, group, age. The man's box and Ok are then clicked with the
    // mouse.
    sim_type(500, "anna\rgrp\r42\r");
    sim_click(1000, male_x, gender_y);
    sim_click(1200, ok_x, ok_y);
    sim_click(1500, menu_x, testing_y);
    // Typing begins before the click on RT colour at 2000. The TESTING screen leaves the keys
    // waiting, and the test takes them at its prompts, two for each setting.
    sim_type(1800, "\r\r\r\r\r\r");  // start and continue prompts of the three settings
    sim_click(2000, menu_x, rt_colour_y);
    for (const setting_times& s : participant) {
        for (int t = 1; t <= trials_count; ++t) {
            const bool last = t == trials_count;
            // One call for each signal, in the order of the trials: 3 settings of 12 make 36. The
            // presses are timed from the signal itself, so the script need not know when it
            // appears.
            sim_after_fill(stimulus_colours[1], both_hands(last ? s.left.last : s.left.usual,
                                                           last ? s.right.last : s.right.usual));
        }
    }
    // Must come after the last trial. From 2000 to 200000 leaves about 5.5 s for each of the 36
    // trials; if trials were made longer or more numerous, this and the later times would have to
    // move.
    sim_click(200000, menu_x, table_y);
    sim_click(201000, export_x, table_buttons_y);
    sim_click(202000, back_x, table_buttons_y);
    frame after_back;
    sim_inspect(203000, [&] { after_back = sim_frame(); });
    sim_at(204000, sim_key(key_esc));
    sim_at(204500, sim_key('j'));

    EXPECT_EQ(sim_run([] { run_program(); }), 0);
    // Shows that no scripted step was left over, so every prepared press met its signal.
    EXPECT_TRUE(sim_script_done());
    EXPECT_EQ(after_back, menu);

    int signals = 0;
    for (const auto& f : sim_fills()) signals += f.colour == stimulus_colours[1];
    EXPECT_EQ(signals, 36);

    person_record expected = visit("ANNA", "GRP", 42);
    expected.visit_no = 1;
    const double left[3] = {0.301, 0.250, 0.202}, right[3] = {0.350, 0.401, 0.451};
    // Each pair is left hand, then right hand, in seconds.
    for (int s = 0; s < 3; ++s) expected.rt_colour_results[s] = {to_real6(left[s]), to_real6(right[s])};
    // The size of exactly one record.
    EXPECT_EQ(std::filesystem::file_size(people_file), 206u);
    const auto records = stored_records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(same_record(records[0], expected));

    // Tests that were not taken export as zeros. The Colour-RT Colour row is the shade test's time
    // less the reaction time: 0.000 - 0.301 gives -0.301. In the RT rows the two columns of a
    // setting are the left and the right hand.
    EXPECT_EQ(file_text(export_file),
              "Name : ANNA\r\n"
              "Group : GRP\r\n"
              "Date : 22/12/2026\r\n"
              "Test, Setting 1, ,Setting 2, ,Setting 3\r\n"
              " ,Score/Time, Time/Time, Score/Time, Time/Time, Score/Time, Time/Time\r\n"
              "The ability of colour shades discrimination,  0,  0.000,  0,  0.000,  0,  0.000\r\n"
              "The ability of speed discrimination,  0,  0.000,  0,  0.000,  0,  0.000\r\n"
              "The ability of pitches of a tone discrimination ,  0,  0.000,  0,  0.000,  0,  0.000\r\n"
              "Colour RT,  0.301,  0.350,  0.250,  0.401,  0.202,  0.451\r\n"
              "Sound RT,  0.000,  0.000,  0.000,  0.000,  0.000,  0.000\r\n"
              "Colour-RT Colour, -0.301, -0.350, -0.250, -0.401, -0.202, -0.451\r\n"
              "Sound-RT Sound,  0.000,  0.000,  0.000,  0.000,  0.000,  0.000\r\n"
              " , \r\n");
}
