// The real program on a virtual X server, driven by the robot as a lab
// would use it: keys, SHIFT presses and clicks sent to its window, its
// screen compared with the simulated machine's frame of the same screen,
// its files checked byte for byte.
//
//   real_window_program SCENARIO PPTB LAB_DIR FRAMES_DIR
//
// LAB_DIR is an empty lab with the font file; FRAMES_DIR holds the frames of
// `pptb_screens --frames`. Exit code 0 when every check holds.
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "robot/robot.h"

namespace {
std::string pptb, lab, frames;

constexpr uint32_t light_grey = 0xAAAAAA;
// Where the robot leaves the pointer (as pptb_screens --frames does).
constexpr int rest_x = 600, rest_y = 450;

// The screen must become the simulated machine's frame `name`.
void expect_screen(const char* name, int limit_ms = 5000) {
    std::string why;
    if (!robot_wait_screen(robot_read_frame(frames + "/" + name + ".rgb"), limit_ms, why)) {
        robot_write_frame(lab + "/" + name + ".seen.rgb", robot_screenshot());
        robot_check(false, std::string("screen \"") + name + "\": " + why);
    }
}

// Starts the program and waits for its first screen, then puts the pointer
// at its resting place.
void start_program() {
    robot_start(pptb, {}, lab);
    if (!robot_wait_pixel(5, 5, light_grey, 15000)) robot_give_up("no main menu on the screen");
    robot_sleep_ms(200);
    robot_move(rest_x, rest_y);
}

void end_program() {
    robot_tap_sym(XK_Escape);
    robot_sleep_ms(100);
    robot_type("j");
    const int status = robot_wait_exit(5000);
    robot_check(status == 0, "exit code " + std::to_string(status));
}

// The Info window over the main menu, then the exit question.
void start_and_exit() {
    start_program();
    expect_screen("info");
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");
    robot_tap_sym(XK_Escape);
    expect_screen("exit_question");
    robot_type("e");
    expect_screen("main_menu");
    end_program();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SCENARIO PPTB LAB_DIR FRAMES_DIR\n", argv[0]);
        return 2;
    }
    const std::string scenario = argv[1];
    pptb = argv[2];
    lab = argv[3];
    frames = argv[4];
    if (!robot_connect()) return 2;
    if (scenario == "start") start_and_exit();
    else robot_give_up("no scenario " + scenario);
    robot_disconnect();
    if (robot_failures == 0) std::printf("real program, %s: all checks passed\n", scenario.c_str());
    return robot_failures == 0 ? 0 : 1;
}
