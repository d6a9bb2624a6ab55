// Reaction times of the real program, trial by trial, on a busy station:
// the robot (at real-time priority with its memory locked, where allowed)
// answers the whole colour reaction-time test of the real pptb, which runs
// at normal priority; make bench (--load) runs it beside a load on every core with
// the X server at real-time priority too, and with PPTB_VSYNC=on. Printed:
// each press's count in trials.csv minus the robot's own delay from the
// signal it saw to the press it sent (a negative value is an undercount;
// the robot presses at every part of a millisecond, so the count's rounding
// up adds 0 to 1 ms), the same for the program's own unrounded time of the
// press (trials.csv's onset_to_seen_us), and the clock that timed the keys
// (visits.csv's key_clock).
//
//   bench_rt_program PPTB [SETTINGS]   (under tools/with_xvfb.sh; 3 by default)
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "robot/participant.h"
#include "robot/robot.h"

namespace {
constexpr uint32_t light_grey = 0xAAAAAA;
constexpr uint32_t signal_rgb[3] = {0xFF0000, 0x00FF00, 0x0000FF};

std::string make_lab(const std::string& pptb) {
    std::string dir = (std::filesystem::temp_directory_path() / "pptb-bench-rt-XXXXXX").string();
    if (!mkdtemp(dir.data())) robot_give_up("mkdtemp");
    std::filesystem::copy_file(std::filesystem::path(pptb).parent_path() / "sans.jhf", dir + "/sans.jhf");
    const char colours[9] = {63, 0, 0, 0, 63, 0, 0, 0, 63};
    std::ofstream(dir + "/color.dat", std::ios::binary).write(colours, sizeof colours);
    return dir;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_rt_program PPTB [SETTINGS]\n");
        return 2;
    }
    const std::string pptb = argv[1];
    const int settings = argc > 2 ? std::max(1, std::min(3, std::atoi(argv[2]))) : 3;
    if (!robot_connect()) return 0;
    const bool realtime = robot_take_realtime(22);
    const char* vsync = std::getenv("PPTB_VSYNC");
    std::printf("real program's colour RT test, count - robot's delay per press (goal: never below -1 ms),\n"
                "and the program's own time - robot's delay (goals: median within 0.5 ms, never below -1 ms)\n");
    std::printf("  (robot at %s, pptb at normal priority, PPTB_VSYNC=%s)\n",
                realtime ? "real-time priority" : "normal priority: real-time refused", vsync ? vsync : "off");
    const std::string lab = make_lab(pptb);
    robot_start(pptb, {}, lab);
    if (!robot_wait_pixel(5, 5, light_grey, 15000)) robot_give_up("no first frame");
    robot_sleep_ms(300);
    robot_tap_sym(XK_Return);  // the Info window
    robot_sleep_ms(300);
    robot_click(320, 90);  // Person
    robot_sleep_ms(300);
    robot_type("Robot\rBench\r30");
    robot_click(365, 201);
    robot_sleep_ms(200);
    robot_click(390, 230);  // OK
    robot_sleep_ms(300);
    robot_click(320, 210);  // Testing
    robot_sleep_ms(300);
    robot_click(320, 255);  // RT colour
    std::vector<robot_rt_trial> trials;
    for (int s = 0; s < settings; ++s) {
        robot_sleep_ms(500);
        robot_tap_sym(XK_Return);
        const auto setting = robot_answer_colour_rt_setting(s, signal_rgb[s]);
        trials.insert(trials.end(), setting.begin(), setting.end());
        robot_sleep_ms(500);
        robot_tap_sym(s + 1 < settings ? XK_Return : XK_Escape);
    }
    const std::vector<int> counts = robot_logged_colour_rt_counts(lab + "/trials.csv");
    const std::vector<double> errors = robot_count_errors(trials, std::vector<double>(counts.begin(), counts.end()));
    int short_counts = 0;
    for (double e : errors) short_counts += e < -1.0;
    std::printf("  count - robot's delay:              %s\n", robot_figures(errors).c_str());
    // The program's own time of each press (onset_to_seen_us), unrounded:
    // what the count rounds up to whole milliseconds.
    const std::vector<double> times = robot_count_errors(trials, robot_logged_colour_rt_times_ms(lab + "/trials.csv"));
    std::printf("  program's time - robot's delay:     %s\n", robot_figures(times, 3).c_str());
    std::printf("  %d of %zu presses counted short by more than 1 ms\n", short_counts, errors.size());
    // The begun row of visits.csv ends with the clock that timed the keys.
    std::ifstream visits(lab + "/visits.csv");
    std::string header, begun;
    std::getline(visits, header);
    std::getline(visits, begun);
    for (std::string* line : {&header, &begun})
        while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
    // (Cells split at commas: the robot's person has none.)
    const auto cells = [](const std::string& line) {
        std::vector<std::string> out(1);
        for (const char c : line) {
            if (c == ',') out.emplace_back();
            else out.back() += c;
        }
        return out;
    };
    const std::vector<std::string> names = cells(header), row = cells(begun);
    std::string key_clock = "taken in (no key_clock column)";
    for (size_t i = 0; i < names.size() && i < row.size(); ++i)
        if (names[i] == "key_clock") key_clock = row[i];
    std::printf("  keys timed by: %s\n", key_clock.c_str());
    robot_sleep_ms(500);
    robot_click(320, 420);  // Table: only it leaves the TESTING screen
    robot_sleep_ms(500);
    robot_click(320, 322);  // Back
    robot_sleep_ms(500);
    robot_tap_sym(XK_Escape);
    robot_sleep_ms(100);
    robot_type("j");
    robot_wait_exit(5000);
    std::filesystem::remove_all(lab);
    return 0;
}
