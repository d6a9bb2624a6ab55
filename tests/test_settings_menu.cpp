// The Settings screen: its buttons open the editors, only Back leaves it,
// and the main menu is whole again afterwards.
#include <algorithm>

#include "platform/platform.h"
#include "settings_support.h"
#include "shell/main_menu.h"
#include "ui/last_key.h"
#include "ui/main_menu_screen.h"

using namespace settings_support;

namespace {
// Take the expected pictures first in a test: picture_of restarts the simulated machine, so
// init_graphics and the scheduled keys and clicks have to come after it.
class settings_menu_test : public sim_test {
protected:
    // What a screen drawn alone on a fresh machine looks like.
    template <class F>
    static std::vector<uint8_t> picture_of(F draw) {
        sim_start({});
        init_graphics();
        draw();
        // The frame is taken before the second restart, which gives the test a machine without
        // this drawing.
        auto frame = sim_frame();
        sim_start({});
        return frame;
    }
    static std::vector<uint8_t> bare_main_menu() { return picture_of([] { draw_main_menu(); }); }
    static std::vector<uint8_t> settings_screen() { return picture_of([] { draw_settings_menu(); }); }
};

constexpr int button_centre_x = 320;
// Indexed by editor number, so entry 0 only fills the place before editor 1. These are y positions
// 60 apart; the clicks add 20, so editor 3 is clicked at 190 + 20 = 210.
const int editor_button_y[6] = {0, 70, 130, 190, 250, 310};
constexpr int back_y = 370;
const char* const editor_files[6] = {"", "colors.dat", "speed.dat", "sounds.dat", "color.dat", "sound.dat"};
}  // namespace

TEST_F(settings_menu_test, esc_and_enter_do_nothing_and_back_leaves_the_bare_main_menu) {
    const auto menu = bare_main_menu();
    const auto screen = settings_screen();
    init_graphics();
    init_mouse();
    draw_main_menu();
    std::vector<uint8_t> with_keys;
    sim_at(100, sim_key(key_esc));
    sim_at(150, sim_key(key_enter));
    sim_inspect(300, [&] { with_keys = sim_frame(); });
    sim_click(400, button_centre_x, back_y + 20);
    ASSERT_EQ(sim_run([] { settings_menu(); }), -1);
    // Had Esc at 100 ms or Enter at 150 ms closed the screen, the clock would stand well short of
    // 460.
    EXPECT_GE(sim_now_ms(), 460u);
    EXPECT_EQ(with_keys, screen);
    // Without this, two equal pictures would let the other comparisons pass with the wrong screen
    // showing.
    EXPECT_NE(screen, menu);
    // The first 50 rows of 640 pixels are searched for colour 4.
    EXPECT_GT(std::count(screen.begin(), screen.begin() + 50 * 640, 4), 0);  // the red title
    EXPECT_EQ(sim_frame(), menu);
    EXPECT_TRUE(mouse_pointer_visible());
    EXPECT_EQ(input_state.last_key, 0);
}

TEST_F(settings_menu_test, each_button_opens_its_editor_and_the_screen_comes_back) {
    const auto menu = bare_main_menu();
    const auto screen = settings_screen();
    std::vector<std::vector<uint8_t>> after_editor;
    std::vector<std::vector<std::string>> files_by_then;
    sim_at(100, sim_key(key_enter));                      // the Info window
    sim_click(200, button_centre_x, 130 + 20);            // Settings
    for (int n = 1; n <= 5; ++n) {
        // Each editor has a second of its own: for n = 3 the click comes at 3000, the keys from
        // 3200, the look at 3800, before the next click at 4000.
        const uint64_t t = 1000 * uint64_t(n);
        sim_click(t, button_centre_x, editor_button_y[n] + 20);
        type_editor_keys(t + 200, "\x1b\x1b\x1b", 50);
        // This runs later, inside sim_run, when n and t are gone; it may use only what is declared
        // outside the loop.
        sim_inspect(t + 800, [&] {
            after_editor.push_back(sim_frame());
            std::vector<std::string> present;
            for (int k = 1; k <= 5; ++k) {
                if (file_exists(editor_files[k])) present.push_back(editor_files[k]);
            }
            files_by_then.push_back(present);
        });
    }
    std::vector<uint8_t> back_in_main_menu;
    sim_click(6000, button_centre_x, back_y + 20);
    sim_inspect(6500, [&] { back_in_main_menu = sim_frame(); });
    sim_at(7000, sim_key(key_esc));
    sim_at(7100, sim_key('j'));
    EXPECT_EQ(sim_run([] { run_program(); }), 0);

    // Stops here if a look is missing, as the lines below index both vectors, which grow together.
    ASSERT_EQ(after_editor.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(after_editor[i], screen) << "after editor " << i + 1;
    EXPECT_EQ(files_by_then[0], (std::vector<std::string>{"colors.dat"}));
    EXPECT_EQ(files_by_then[1], (std::vector<std::string>{"colors.dat", "speed.dat"}));
    EXPECT_EQ(files_by_then[4].size(), 5u);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(file_bytes(editor_files[k]), bytes(complete_sizes.at(editor_files[k]), 0));
    EXPECT_EQ(back_in_main_menu, menu);
    EXPECT_TRUE(sim_console_output().empty());
}

TEST_F(settings_menu_test, other_editor_numbers_open_nothing) {
    init_graphics();
    const auto before = sim_frame();
    // The numbers just outside 1 to 5, and the largest a uint8_t holds.
    for (int n : {0, 6, 255}) ASSERT_EQ(sim_run([n] { edit_settings(uint8_t(n)); }), -1);
    EXPECT_EQ(sim_frame(), before);
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(file_exists(editor_files[k]));
}
