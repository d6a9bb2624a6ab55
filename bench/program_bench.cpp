// The real program on a virtual X server, watched by the robot: the time
// from its start to its first frame, and the CPU share of its idle main menu.
//
//   bench_program PPTB     (run by make bench under tools/with_xvfb.sh)
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "robot/robot.h"

namespace {

constexpr uint32_t light_grey = 0xAAAAAA;

// The caller owns the new directory and removes it. mkdtemp writes the final name over the X's in
// place, so dir then holds the real path. The font file must lie beside the program, or copy_file
// throws.
std::string make_lab(const std::string& pptb) {
    std::string dir = (std::filesystem::temp_directory_path() / "pptb-bench-lab-XXXXXX").string();
    if (!mkdtemp(dir.data())) robot_give_up("mkdtemp");
    std::filesystem::copy_file(std::filesystem::path(pptb).parent_path() / "sans.jhf", dir + "/sans.jhf");
    return dir;
}

// CPU seconds (user + system) the process has used so far.
double process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field, the command name in parentheses, may itself hold spaces or ')', so
    // counting starts after the last ')'. Skipping ") " makes the first word read field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are user and system time in clock ticks; at 100 ticks a second, 150 + 50
    // ticks give 2.0 s.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Needs the main menu in front, so the Info window must have been closed with Return first.
void end_program() {
    robot_tap_sym(XK_Escape);
    robot_sleep_ms(100);
    robot_type("j");
    robot_wait_exit(5000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_program PPTB\n");
        return 2;
    }
    const std::string pptb = argv[1];
    if (!robot_connect()) return 0;
    const std::string lab = make_lab(pptb);

    std::printf("start-up time of the real program, to its first frame\n");
    std::vector<double> start_ms;
    for (int i = 0; i < 5; ++i) {
        const uint64_t start = robot_now_us();
        robot_start(pptb, {}, lab);
        // The wait gives the time the pixel was seen, or 0 after 15 s without it.
        const uint64_t seen = robot_wait_pixel(5, 5, light_grey, 15000);
        if (!seen) robot_give_up("no first frame");
        start_ms.push_back(static_cast<double>(seen - start) / 1000.0);
        robot_sleep_ms(300);
        robot_tap_sym(XK_Return);
        // The fifth program is left running: its idle menu is measured below.
        if (i + 1 < 5) end_program();
    }
    std::printf("  median %.1f ms, max %.1f ms (5 starts)\n", quantile_of(start_ms, 0.5), quantile_of(start_ms, 1.0));

    std::printf("CPU share of the idle main menu (goal: under 5%% of one core)\n");
    // Lets start-up work die down so that it stays out of the CPU share.
    robot_sleep_ms(1000);
    const double cpu_before = process_cpu_seconds(robot_program());
    const uint64_t t_before = robot_now_us();
    robot_sleep_ms(5000);
    const double cpu = process_cpu_seconds(robot_program()) - cpu_before;
    // The real elapsed time is the divisor, as the sleep may overrun: 0.1 s of CPU over 5.0 s
    // prints 2.0 %.
    const double wall = static_cast<double>(robot_now_us() - t_before) / 1e6;
    std::printf("  %.1f %% of one core over %.1f s\n", 100.0 * cpu / wall, wall);
    end_program();

    robot_disconnect();
    std::filesystem::remove_all(lab);
    return 0;
}
