// Start-up, the main menu, the Info window and the exit question.
#include <fstream>

#include "platform/machine_state.h"
#include "shell/info_windows.h"
#include "shell/main_menu.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"
#include "ui/last_key.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

namespace {
class shell_test : public sim_test {
protected:
    // The main menu drawn alone on a fresh machine.
    std::vector<uint8_t> bare_menu() {
        // The machine is started anew both before and after the drawing, so a test must call this
        // before it scripts keys or clicks of its own; the frame is a copy taken before the second
        // start.
        sim_start({});
        init_graphics();
        draw_main_menu();
        auto frame = sim_frame();
        sim_start({});
        return frame;
    }
    // Gives the program's exit code as the machine saw it: 0 after a confirmed exit or without a
    // mouse, 1 when input ends at the graphics prompt, 100 for a read error in a settings file.
    static int run() { return sim_run([] { run_program(); }); }
};

// The Ok button of the Info window, and Yes / No of the exit question.
constexpr int ok_x = 320, ok_y = 280, yes_x = 260, yes_y = 280, no_x = 380, no_y = 280;
}  // namespace

// Enter at 1000 closes the window, Esc at 2000 raises the exit question and j answers it. The menu
// is compared at 1500, between the two, so it must come back pixel for pixel once the window is
// gone.
TEST_F(shell_test, starts_with_the_info_window_over_the_main_menu) {
    auto menu = bare_menu();
    std::vector<uint8_t> with_info, after_info;
    bool pointer_shown = false;
    sim_inspect(500, [&] { with_info = sim_frame(); });
    sim_at(1000, sim_key(key_enter));
    sim_inspect(1500, [&] {
        after_info = sim_frame();
        pointer_shown = mouse_pointer_visible();
    });
    sim_at(2000, sim_key(key_esc));
    sim_at(2500, sim_key('j'));
    EXPECT_EQ(run(), 0);
    EXPECT_NE(with_info, menu);
    // Frames hold one byte per pixel, row after row of 640, so this is x 195, y 165.
    EXPECT_EQ(with_info[165 * 640 + 195], 0);  // the black title bar
    EXPECT_EQ(after_info, menu);
    EXPECT_TRUE(pointer_shown);
    EXPECT_FALSE(sim_display_is_open());
    EXPECT_TRUE(sim_console_output().empty());
}

// The program takes real-time priority first thing, where the station
// allows it and PPTB_REALTIME=off does not ask for normal priority, and runs
// as before where it does not.
TEST_F(shell_test, start_up_takes_real_time_priority_where_allowed) {
    struct row {
        bool allowed, turned_off, on;
    };
    for (const row& r : {row{false, false, false}, row{true, false, true}, row{true, true, false}}) {
        sim_options o;
        o.realtime_allowed = r.allowed;
        o.realtime_turned_off = r.turned_off;
        start(o);
        bool on_at_info = !r.on;
        sim_inspect(500, [&] { on_at_info = machine_realtime().on; });
        sim_at(1000, sim_key(key_enter));
        sim_at(2000, sim_key(key_esc));
        sim_at(2500, sim_key('j'));
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(on_at_info, r.on) << "allowed " << r.allowed << ", turned off " << r.turned_off;
    }
}

TEST_F(shell_test, info_closes_on_enter_or_ok_only) {
    for (bool by_click : {false, true}) {
        start({});
        init_graphics();
        init_mouse();
        draw_main_menu();
        auto menu = sim_frame();
        // None of these three keys may close the window: the inspection at 400 must still find it
        // on the screen, and show_info must not return before the Enter or click at 500.
        sim_at(100, sim_key(key_esc));
        sim_at(150, sim_key('x'));
        sim_at(200, sim_extended(scan_f1));
        sim_inspect(400, [&] { EXPECT_NE(sim_frame(), menu); });
        if (by_click) {
            sim_click(500, ok_x, ok_y);
        } else {
            sim_at(500, sim_key(key_enter));
        }
        show_info();
        EXPECT_GE(sim_now_ms(), 500u);
        EXPECT_EQ(sim_frame(), menu);
        EXPECT_TRUE(mouse_pointer_visible());
    }
}

TEST_F(shell_test, exit_question_answers_to_j_and_e_only) {
    struct case_t { std::vector<uint8_t> keys; bool answer; };
    const case_t cases[] = {
        {{'y', 'n', key_esc, key_enter, 'j'}, true},
        {{'J'}, true},
        {{'n', 'e'}, false},
        {{'E'}, false},
    };
    for (const auto& c : cases) {
        start({});
        init_graphics();
        init_mouse();
        draw_main_menu();
        auto menu = sim_frame();
        for (size_t i = 0; i < c.keys.size(); ++i) sim_at(100 + 50 * i, sim_key(c.keys[i]));
        EXPECT_EQ(confirm_exit(), c.answer);
        EXPECT_EQ(input_state.last_key, c.keys.back());
        EXPECT_EQ(sim_frame(), menu);
    }
}

TEST_F(shell_test, exit_question_buttons_need_a_release_over_them) {
    init_graphics();
    init_mouse();
    draw_main_menu();
    sim_at(100, sim_move(yes_x, yes_y));
    sim_at(110, sim_button_down(mouse_left_button));
    // Had the press alone counted, confirm_exit would return true here; the answer has to come
    // from the later click on No.
    sim_at(150, sim_move(yes_x, 400));  // released outside Yes: no answer
    sim_at(160, sim_button_up(mouse_left_button));
    sim_click(300, no_x, no_y);
    EXPECT_FALSE(confirm_exit());
    // A click counts at its release, 60 ms after it begins, so the one begun at 300 cannot answer
    // before 360.
    EXPECT_GE(sim_now_ms(), 360u);
}

TEST_F(shell_test, esc_and_the_exit_button_ask_before_ending) {
    auto menu = bare_menu();
    std::vector<uint8_t> after_no;
    sim_at(100, sim_key(key_enter));  // closes the Info window
    sim_type(200, "ab\r");             // ignored by the main menu
    sim_at(400, sim_extended(scan_f1));
    sim_at(500, sim_key(key_esc));
    sim_at(600, sim_key('e'));
    // Taken after e has refused the exit and before the click on Exit: the letters, Enter, F1 and
    // the question must leave no trace on the menu.
    sim_inspect(700, [&] { after_no = sim_frame(); });
    sim_click(800, 320, 330);  // Exit
    sim_at(1000, sim_key('j'));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after_no, menu);
}

// A click on Exit, the last button the main menu tests, made while the
// program is held up for 100 ms: its press and release reach the program
// together and still open the exit question, at both priorities.
TEST_F(shell_test, exit_clicked_during_a_freeze_asks_at_both_priorities) {
    for (bool realtime : {false, true}) {
        auto menu = bare_menu();
        sim_options o;
        o.realtime_allowed = realtime;
        start(o);
        std::vector<uint8_t> after;
        sim_at(100, sim_key(key_enter));
        sim_at(300, sim_freeze(100));
        sim_at(320, sim_move(320, 330));
        sim_at(340, sim_button_down(mouse_left_button));
        sim_at(341, sim_button_up(mouse_left_button));
        sim_inspect(700, [&] { after = sim_frame(); });
        sim_at(800, sim_key(key_esc));  // opens the question if the click was lost
        sim_at(900, sim_key('j'));
        EXPECT_EQ(run(), 0);
        EXPECT_NE(after, menu) << (realtime ? "real-time" : "normal") << " priority";
    }
}

TEST_F(shell_test, a_click_released_elsewhere_or_with_other_buttons_opens_nothing) {
    auto menu = bare_menu();
    std::vector<uint8_t> after;
    sim_at(100, sim_key(key_enter));
    sim_at(200, sim_move(320, 270));  // Information
    sim_at(210, sim_button_down(mouse_left_button));
    sim_at(250, sim_move(320, 420));
    sim_at(260, sim_button_up(mouse_left_button));
    sim_click(400, 320, 270, mouse_right_button);
    sim_at(600, sim_move(320, 270));
    // Both buttons go down over Information and both come up there at 700; a left release still
    // opens nothing when the right button was held with it.
    sim_at(610, sim_button_down(mouse_left_button | mouse_right_button));
    sim_at(620, sim_button_down(mouse_right_button));
    sim_at(700, sim_button_up(mouse_left_button));
    sim_at(700, sim_button_up(mouse_right_button));
    // Looks after all three attempts and before Esc. A window opened by mistake would show here,
    // and it would also swallow the Esc and j that end the run.
    sim_inspect(900, [&] { after = sim_frame(); });
    sim_at(1000, sim_key(key_esc));
    sim_at(1100, sim_key('j'));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(after, menu);
}

// The damaged file stays in place for all three runs. Reading it ends the program with code 100,
// so any other code shows that the program stopped before it came to the file.
TEST_F(shell_test, no_file_is_read_before_graphics_and_the_mouse_are_up) {
    // A colors.dat cut inside its third record stops the program when read.
    std::ofstream("colors.dat", std::ios::binary) << std::string(25, '\x01');

    sim_options no_mouse;
    no_mouse.mouse = false;
    start(no_mouse);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(sim_console_output(), (std::vector<std::string>{"Need a mouse for this."}));
    EXPECT_FALSE(sim_display_is_open());

    sim_options no_screen;
    no_screen.display = false;
    start(no_screen);
    EXPECT_EQ(run(), 1);  // end of input at the prompt
    EXPECT_EQ(sim_console_output().front(), "Graphics hardware not detected");

    // With screen and mouse present the same file is reached and stops the program; only the start
    // of the message is compared.
    start({});
    EXPECT_EQ(run(), 100);
    EXPECT_EQ(sim_console_output().front().rfind("Runtime error 100 at ", 0), 0u);
}
