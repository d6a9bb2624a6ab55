// The stops with a message: every path that ends the program with a line on
// the console shows the same line in the window first, until a key is
// pressed or 30 s pass; the console line and the exit code are as before.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "shell/main_menu.h"
#include "sim_fixture.h"
#include "ui/last_key.h"

namespace {

void write_file(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// A lab whose five settings files are whole, so start-up goes on.
void whole_settings() {
    settings_reset();
    example_settings();
    save_settings();
    settings_reset();
}

// Places on the screens: main menu, Person window, TESTING menu, results table.
constexpr int menu_x = 320, person_y = 90, settings_y = 150, testing_y = 210;
constexpr int find_x = 250, ok_x = 390, person_buttons_y = 230, male_x = 305, gender_y = 201;
constexpr int rt_colour_editor_y = 270, table_y = 420, export_x = 200, back_x = 320, table_buttons_y = 322;

// A visit of "anna" begun on the Person screen from 200 ms on, then TESTING
// and Table at 2000 ms.
void visit_to_table() {
    sim_at(100, sim_key(key_enter));
    sim_click(200, menu_x, person_y);
    sim_type(500, "anna\rg\r30\r");
    sim_click(1000, male_x, gender_y);
    sim_click(1200, ok_x, person_buttons_y);
    sim_click(1500, menu_x, testing_y);
    sim_click(2000, menu_x, table_y);
}

struct stop_case {
    const char* what;
    void (*lab)();
    void (*options)(sim_options&);
    void (*script)();
    uint64_t stop_ms;  // when the program stops, once the script has led it there
    int exit_code;
    std::string line;  // the console's last line; "" when its start is enough
    std::string line_start;
};

const std::vector<stop_case>& stop_cases() {
    static const std::vector<stop_case> cases = {
        {"a settings file cut short, at start-up", [] { write_file("colors.dat", std::string(25, '\x01')); },
         [](sim_options&) {}, [] {}, 0, 100, "Runtime error 100 at colors.dat (reading settings)", ""},
        {"a damaged register, at Find..", [] {
             whole_settings();
             write_file("people.dat", std::string(207, 'a'));
         }, [](sim_options&) {}, [] {
             sim_at(100, sim_key(key_enter));
             sim_click(200, menu_x, person_y);
             sim_click(600, find_x, person_buttons_y);
         }, 660, 100, "", "Runtime error 100 at people.dat"},
        {"a settings file that cannot be rewritten, in its editor", whole_settings,
         [](sim_options& o) { o.disk_free_bytes = 0; }, [] {
             sim_at(100, sim_key(key_enter));
             sim_click(200, menu_x, settings_y);
             sim_click(500, menu_x, rt_colour_editor_y);
             sim_type(800, "\x1b\x1b\x1b", 50);
         }, 900, 101, "Runtime error 101 at color.dat (writing settings)", ""},
        {"a register that cannot take the visit, after its results table", whole_settings,
         [](sim_options& o) { o.disk_free_bytes = 0; }, [] {
             visit_to_table();
             sim_click(2500, back_x, table_buttons_y);
         }, 2560, 101, "", "Runtime error 101 at people.dat (append_visit)"},
        {"an export.txt that is no file, at Export", [] {
             whole_settings();
             std::filesystem::create_directory("export.txt");
         }, [](sim_options&) {}, [] {
             visit_to_table();
             sim_click(2500, export_x, table_buttons_y);
         }, 2560, 5, "Runtime error 5 at export.txt (export_results)", ""},
        {"too little memory for a dialog", whole_settings, [](sim_options& o) { o.max_avail = 100; }, [] {}, 0, 0,
         "M\xc3\xa4lu on v\xc3\xa4he!", ""},
        {"no mouse", whole_settings, [](sim_options& o) { o.mouse = false; }, [] {}, 0, 0, "Need a mouse for this.",
         ""},
    };
    return cases;
}

// The window shows a message: white on black, nothing else.
bool shows_a_message(const std::vector<uint8_t>& frame) {
    int white = 0;
    for (uint8_t p : frame) {
        if (p != 0 && p != 15) return false;
        white += p == 15;
    }
    return white > 200;
}

class fatal_stop_test : public sim_test {
protected:
    void in_lab(const stop_case& c) {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry);
        start({});
        c.lab();
        sim_options o;
        c.options(o);
        start(o);
        c.script();
    }
};

}  // namespace

TEST_F(fatal_stop_test, each_stop_shows_its_line_in_the_window_until_a_key) {
    for (const stop_case& c : stop_cases()) {
        SCOPED_TRACE(c.what);
        in_lab(c);
        std::vector<uint8_t> during;
        bool looked_after_key = false;
        sim_inspect(c.stop_ms + 2000, [&] { during = sim_frame(); });
        sim_at(c.stop_ms + 3000, sim_key('x'));
        sim_inspect(c.stop_ms + 3200, [&] { looked_after_key = true; });
        EXPECT_EQ(sim_run([] { run_program(); }), c.exit_code);
        EXPECT_TRUE(shows_a_message(during)) << "the line in the window";
        EXPECT_FALSE(looked_after_key) << "ended by the key";
        EXPECT_GE(sim_now_ms(), c.stop_ms + 3000);
        ASSERT_FALSE(sim_console_output().empty());
        const std::string& last = sim_console_output().back();
        if (!c.line.empty()) EXPECT_EQ(last, c.line);
        else EXPECT_EQ(last.rfind(c.line_start, 0), 0u) << last;
        EXPECT_FALSE(sim_display_is_open());
    }
}

// Without a key the line stays 30 s; a key typed before the stop does not
// end it.
TEST_F(fatal_stop_test, without_a_key_the_line_stays_30_seconds) {
    const stop_case& c = stop_cases().front();
    in_lab(c);
    sim_type(0, "x", 0);
    std::vector<uint8_t> late;
    sim_inspect(29500, [&] { late = sim_frame(); });
    EXPECT_EQ(sim_run([] { run_program(); }), c.exit_code);
    EXPECT_TRUE(shows_a_message(late));
    EXPECT_GE(sim_now_ms(), 30000u);
    EXPECT_LT(sim_now_ms(), 30100u);
    EXPECT_EQ(sim_console_output().back(), c.line);
}

// The line is drawn in rows of the 8x8 font at twice its size.
TEST_F(fatal_stop_test, the_line_is_drawn_large_enough_for_any_scale) {
    const stop_case& c = stop_cases()[3];
    in_lab(c);
    std::vector<uint8_t> during;
    sim_inspect(c.stop_ms + 2000, [&] {
        during = sim_frame();
        // Rows of the 8x8 font at twice its size: 16 pixels of text a row.
        int first = -1, last = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (sim_pixel(x, y) == 15) {
                    if (first < 0) first = y;
                    last = y;
                }
        EXPECT_GE(last - first, 15) << "at least one row of 16 pixels";
    });
    sim_at(c.stop_ms + 3000, sim_key('x'));
    EXPECT_EQ(sim_run([] { run_program(); }), c.exit_code);
    EXPECT_TRUE(shows_a_message(during));
}
