// The real program on a virtual X server, driven by the robot as a lab
// would use it: keys, SHIFT presses and clicks sent to its window, its
// screen compared with the simulated machine's frame of the same screen,
// its files checked byte for byte.
//
//   real_window_program SCENARIO PPTB LAB_DIR FRAMES_DIR
//
// LAB_DIR is an empty lab with the font file (for "installed": a lab made by
// the installed program, without one); FRAMES_DIR holds the frames of
// `pptb_screens --frames`. The first screen shows the station's state, so
// it is drawn here on the simulated machine for the station that the real
// program reports. Exit code 0 when every check holds.
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sched.h>
#include <signal.h>
#include <time.h>

#include <filesystem>
#include <fstream>

#include "base/quantile.h"
#include "lab/real6.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "platform/scaling.h"
#include "platform/sim/sim.h"
#include "register/current_person.h"
#include "register/results_table.h"
#include "data/csv_read.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "robot/listener.h"
#include "robot/participant.h"
#include "robot/robot.h"
#include "shell/main_menu.h"
#include "shell/system_reset.h"
#include "ui/graphics_start.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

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

// ---- the station ----

// The station as the real program finds it here (pptb --check in the lab,
// on this X server), as options of the simulated machine; the check's exit
// code in `code`.
std::string realtime_line;  // the check's priority line

sim_options real_station(int& code) {
    robot_start(pptb, {"--check"}, lab);
    sim_options o;
    std::string line;
    while (robot_next_line(line, 10000)) {
        const auto starts = [&line](const char* head) { return line.rfind(head, 0) == 0; };
        if (starts("display: ")) {
            const size_t size = line.find(", ") + 2;
            std::sscanf(line.c_str() + size, "%dx%d", &o.screen_width, &o.screen_height);
            o.scale_fit = line.find("PPTB_SCALE=fit") != std::string::npos;
        }
        if (starts("frames: on the refresh")) {
            o.on_refresh = true;
            double hz = 0;
            const size_t rate = line.find("), ");
            if (rate != std::string::npos && std::sscanf(line.c_str() + rate + 3, "%lf Hz", &hz) == 1 && hz > 0)
                o.refresh_interval_us = static_cast<uint64_t>(1e6 / hz + 0.5);
        }
        if (starts("sound: none")) o.sound = false;
        if (starts("trigger: ")) {
            o.port = line.find(", ok") != std::string::npos;
            o.port_denied = line.find("no access") != std::string::npos;
        }
        if (starts("real-time: on")) o.realtime_allowed = o.realtime_on = true;
        if (starts("real-time: allowed")) o.realtime_allowed = true;
        if (starts("real-time: ")) {
            realtime_line = line;
            o.realtime_turned_off = line.find("PPTB_REALTIME=off") != std::string::npos;
            o.memory_lockable = line.find("memory not locked") == std::string::npos;
        }
    }
    code = robot_wait_exit(5000);
    return o;
}

// The first screen of the program (the Info window over the main menu) as
// the simulated machine draws it for `station`, in a copy of the lab, with
// the pointer at (pointer_x, pointer_y).
std::vector<uint32_t> sim_first_screen(const sim_options& station, int pointer_x = rest_x, int pointer_y = rest_y) {
    const std::string here = std::filesystem::current_path().string();
    const std::string copy = lab + "/../sim-start";
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    for (const auto& entry : std::filesystem::directory_iterator(lab))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), copy + "/" + entry.path().filename().string());
    std::filesystem::current_path(copy);
    std::vector<uint32_t> frame(640 * 480);
    system_reset();
    sim_start(station);
    sim_at(400, sim_move(pointer_x, pointer_y));
    sim_inspect(500, [&frame] { compose_frame(frame.data(), true); });
    sim_at(600, sim_key(13));
    sim_at(700, sim_key(27));
    sim_at(800, sim_key('j'));
    sim_run([] { run_program(); });
    std::filesystem::current_path(here);
    return frame;
}

// The running program's scheduling, from /proc: whether every thread runs
// at SCHED_FIFO, whether none does, and whether any memory is locked.
struct scheduling {
    bool all_fifo = true, none_fifo = true, memory_locked = false;
};

scheduling program_scheduling() {
    scheduling s;
    const std::string proc = "/proc/" + std::to_string(robot_program());
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task")) {
        const int policy = sched_getscheduler(std::stoi(task.path().filename().string()));
        if (policy < 0) continue;  // the thread has ended meanwhile
        s.all_fifo = s.all_fifo && policy == SCHED_FIFO;
        s.none_fifo = s.none_fifo && policy != SCHED_FIFO;
    }
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "VmLck: %ld", &kb) == 1) s.memory_locked = kb > 0;
    }
    return s;
}

// The program runs at the priority its check promised: at normal priority
// on every thread where PPTB_REALTIME=off turns it off or the station does
// not allow it; at SCHED_FIFO with its memory locked where the check said
// so (the audio thread chooses its own priority, so only the main thread
// is asked there).
void expect_promised_priority() {
    const scheduling s = program_scheduling();
    const bool normal = realtime_line.rfind("real-time: allowed, taken", 0) != 0;
    if (normal) {
        robot_check(s.none_fifo, "a thread at SCHED_FIFO after \"" + realtime_line + "\"");
        robot_check(!s.memory_locked, "memory locked after \"" + realtime_line + "\"");
        return;
    }
    robot_check(sched_getscheduler(robot_program()) == SCHED_FIFO, "not at SCHED_FIFO after \"" + realtime_line + "\"");
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PPTB_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PPTB_TEST_ASAN)
    // AddressSanitizer makes mlockall do nothing (and say it succeeded).
    (void)s;
#else
    const bool lock_promised = realtime_line.find("with the memory locked") != std::string::npos;
    robot_check(s.memory_locked == lock_promised, "memory locked: " + std::to_string(s.memory_locked) +
                                                      " after \"" + realtime_line + "\"");
#endif
}

// The Info window over the main menu, then the exit question.
void start_and_exit() {
    // The lab has no settings yet: a visit would store zero stimuli.
    int code = 0;
    const std::vector<uint32_t> info = sim_first_screen(real_station(code));
    robot_check(code == 1, "pptb --check in a lab without settings: exit code " + std::to_string(code));
    start_program();
    std::string why;
    if (!robot_wait_screen(info, 5000, why)) {
        robot_write_frame(lab + "/info.seen.rgb", robot_screenshot());
        robot_write_frame(lab + "/info.sim.rgb", info);
        robot_check(false, "screen \"info\": " + why);
    }
    expect_promised_priority();
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");
    robot_tap_sym(XK_Escape);
    expect_screen("exit_question");
    robot_type("e");
    expect_screen("main_menu");
    end_program();
}
// ---- on a larger screen ----

// The picture where the scaling puts it on the screen, black around it.
struct scaled_screen {
    int width = 640, height = 480;
    picture_place place;

    std::vector<uint32_t> of(const std::vector<uint32_t>& picture) const {
        std::vector<uint32_t> screen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = place.y; y < place.y + place.height; ++y)
            for (int x = place.x; x < place.x + place.width; ++x) {
                int px = 0, py = 0;
                screen_to_picture(place, x, y, px, py);
                screen[index(x, y, width)] = picture[index(px, py, 640)];
            }
        return screen;
    }
    static size_t index(int x, int y, int row) {
        return static_cast<size_t>(y) * static_cast<size_t>(row) + static_cast<size_t>(x);
    }
    // The middle of program pixel (x, y) on the screen.
    int screen_x(int x) const { return place.x + (2 * x + 1) * place.width / 1280; }
    int screen_y(int y) const { return place.y + (2 * y + 1) * place.height / 960; }
};

// The screen must show `picture` where the scaling puts it, black around
// it. With a whole factor every screen pixel is compared; filled by a
// factor that is not whole, where a renderer may round the edges between
// two program pixels either way, the middle of every program pixel and the
// black border are.
bool scaled_screen_is(const scaled_screen& s, const std::vector<uint32_t>& picture, std::string& why) {
    if (s.place.factor != 0) return robot_wait_area(0, 0, s.width, s.height, s.of(picture), 0, why);
    const std::vector<uint32_t> shot = robot_screenshot_area(0, 0, s.width, s.height);
    const auto at = [&](int x, int y) { return shot[scaled_screen::index(x, y, s.width)]; };
    size_t differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (at(s.screen_x(x), s.screen_y(y)) != picture[scaled_screen::index(x, y, 640)]) ++differing;
    for (int y = 0; y < s.height; y += 7) {
        if (s.place.x > 0 && (at(0, y) != 0 || at(s.place.x - 1, y) != 0)) ++differing;
        if (s.place.x + s.place.width < s.width && at(s.place.x + s.place.width, y) != 0) ++differing;
    }
    why = std::to_string(differing) + " sampled pixels differ";
    return differing == 0;
}

void expect_scaled(const scaled_screen& s, const std::vector<uint32_t>& picture, const char* name) {
    std::string why;
    const long deadline = robot_now_ms() + 5000;
    while (!scaled_screen_is(s, picture, why)) {
        if (robot_now_ms() > deadline) {
            robot_write_frame(lab + "/" + name + ".seen.rgb", robot_screenshot_area(0, 0, s.width, s.height));
            robot_write_frame(lab + "/" + name + ".want.rgb", s.of(picture));
            robot_check(false, std::string("scaled screen \"") + name + "\": " + why);
            return;
        }
        robot_sleep_ms(50);
    }
}

// With no window manager on a screen larger than the picture: the picture
// covers the screen from the first frame at the largest whole factor (or
// filling it, with PPTB_SCALE=fit), centred on black; the mouse hits what
// the picture shows; Alt+Enter makes a 640x480 window in the middle and
// back.
void scaled() {
    scaled_screen s;
    robot_screen_size(s.width, s.height);
    int code = 0;
    const sim_options station = real_station(code);
    robot_check(station.screen_width == s.width && station.screen_height == s.height,
                "pptb --check gives another screen size");
    s.place = place_picture(s.width, s.height, station.scale_fit);
    if (s.place.factor < 2 && !station.scale_fit) robot_give_up("the screen is too small for this test");
    const std::vector<uint32_t> info = sim_first_screen(station);
    std::vector<uint32_t> menu;
    robot_read_frame(frames + "/main_menu.rgb").swap(menu);

    robot_start(pptb, {}, lab);
    if (!robot_wait_pixel(s.screen_x(5), s.screen_y(5), light_grey, 15000)) robot_give_up("no scaled main menu");
    robot_sleep_ms(200);
    robot_move(s.screen_x(rest_x), s.screen_y(rest_y));
    expect_scaled(s, info, "info");
    // On the black border the pointer stays on the picture's edge.
    robot_move(2, 2);
    expect_scaled(s, sim_first_screen(station, 0, 0), "info_pointer_in_the_corner");
    robot_move(s.width - 1, s.screen_y(200));
    expect_scaled(s, sim_first_screen(station, 639, 200), "info_pointer_on_the_right");
    robot_move(s.screen_x(rest_x), s.screen_y(rest_y));
    expect_scaled(s, info, "info_pointer_back");
    // The Ok button, then the Information button, clicked where the
    // picture shows them.
    robot_click(s.screen_x(320), s.screen_y(280));
    robot_move(s.screen_x(rest_x), s.screen_y(rest_y));
    expect_scaled(s, menu, "main_menu");
    robot_click(s.screen_x(320), s.screen_y(270));
    robot_move(s.screen_x(rest_x), s.screen_y(rest_y));
    expect_scaled(s, info, "info_again");

    // A window of the picture's own size in the middle of the screen.
    robot_key(robot_keycode(XK_Alt_L), true);
    robot_tap_sym(XK_Return);
    robot_key(robot_keycode(XK_Alt_L), false);
    std::string why;
    const int window_x = (s.width - 640) / 2, window_y = (s.height - 480) / 2;
    robot_sleep_ms(300);
    robot_move(window_x + rest_x, window_y + rest_y);
    if (!robot_wait_area(window_x, window_y, 640, 480, info, 5000, why))
        robot_check(false, "no 640x480 window after Alt+Enter: " + why);
    robot_key(robot_keycode(XK_Alt_L), true);
    robot_tap_sym(XK_Return);
    robot_key(robot_keycode(XK_Alt_L), false);
    robot_sleep_ms(300);
    robot_move(s.screen_x(rest_x), s.screen_y(rest_y));
    expect_scaled(s, info, "info_full_again");

    robot_tap_sym(XK_Return);
    robot_move(s.screen_x(rest_x), s.screen_y(rest_y));
    expect_scaled(s, menu, "main_menu_again");
    end_program();
}

// ---- the road of a visit ----

// The signal colours of the colour reaction-time test in the lab's
// color.dat, and how they look on the screen.
constexpr uint8_t signal_levels[3][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}};
constexpr uint32_t signal_rgb[3] = {0xFF0000, 0x00FF00, 0x0000FF};
constexpr uint32_t black = 0x000000;

void write_lab_file(const char* name, const void* data, size_t size) {
    FILE* f = std::fopen((lab + "/" + name).c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) robot_give_up(std::string("cannot write ") + name);
}

// The robot's own measure of one hand's answer: from the signal seen on
// the screen to the press being sent.
struct hand_times {
    double left_ms = 0, right_ms = 0;
};

// Twelve signals of one setting, each answered by both SHIFT keys at the
// planned delays after the signal was seen.
hand_times answer_colour_rt_setting(int setting) {
    hand_times sum;
    for (int trial = 0; trial < 12; ++trial) {
        const uint64_t seen = robot_wait_pixel(320, 240, signal_rgb[setting], 10000);
        if (!seen) robot_give_up("no signal in setting " + std::to_string(setting + 1) + ", trial " + std::to_string(trial + 1));
        // Far enough apart that swapped hands or settings cannot pass for
        // each other within the check's margin.
        const int left_ms = 200 + 10 * trial + 80 * setting;
        const int right_ms = 450 + 5 * trial + 80 * setting;
        robot_sleep_until_us(seen + static_cast<uint64_t>(left_ms) * 1000u);
        // Timed just before each press is sent: the program cannot see it
        // earlier, so a robot that is itself held up on a busy machine makes
        // the stored time longer, never shorter, than its own.
        const uint64_t left_sent = robot_now_us();
        robot_key(robot_left_shift(), true);
        robot_sleep_until_us(seen + static_cast<uint64_t>(right_ms) * 1000u);
        const uint64_t right_sent = robot_now_us();
        robot_key(robot_right_shift(), true);
        sum.left_ms += static_cast<double>(left_sent - seen) / 1000.0;
        sum.right_ms += static_cast<double>(right_sent - seen) / 1000.0;
        robot_sleep_ms(80);
        robot_key(robot_left_shift(), false);
        robot_key(robot_right_shift(), false);
        if (!robot_wait_pixel(320, 240, black, 5000)) robot_give_up("the signal stayed on");
    }
    return {sum.left_ms / 12, sum.right_ms / 12};
}

// The visit as the simulated machine shows it: the results table of the
// stored record, and the export.txt block that its Export button writes.
void sim_table_and_export(const person_record& stored, std::vector<uint32_t>& table, std::vector<uint8_t>& exported) {
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(lab + "/..");
    std::filesystem::create_directories("sim");
    std::filesystem::current_path("sim");
    std::filesystem::copy_file(lab + "/sans.jhf", "sans.jhf", std::filesystem::copy_options::overwrite_existing);
    system_reset();
    sim_start({});
    sim_at(500, sim_move(rest_x, rest_y));
    sim_run([] {
        init_graphics();
        init_mouse();
        draw_main_menu();
    });
    current_person = stored;
    sim_inspect(1000, [&table] {
        table.resize(640 * 480);
        compose_frame(table.data(), true);
    });
    sim_click(1100, 200, 322);  // Export
    sim_click(1300, 320, 322);  // Back
    sim_run([] { results_table(); });
    exported = robot_read_file("export.txt");
    std::filesystem::current_path(here);
}

// people.dat holds the one visit with the robot's reaction times, and
// export.txt and the results table are those of the simulated machine for
// the same record.
void check_visit_files(const hand_times (&robot_means)[3], const std::vector<uint32_t>& table) {
    const std::vector<uint8_t> people = robot_read_file(lab + "/people.dat");
    if (people.size() != sizeof(person_record)) robot_give_up("people.dat has " + std::to_string(people.size()) + " bytes");
    person_record stored;
    std::memcpy(&stored, people.data(), sizeof stored);

    person_record want{};
    set_counted_text(want.name, "ANNA M\x81LLER");
    set_counted_text(want.group, "GROUP 1");
    want.age = 34;
    want.gender = 0;
    const time_t now = time(nullptr);
    tm today{};
    localtime_r(&now, &today);
    want.year = static_cast<uint16_t>(today.tm_year + 1900);
    want.month = static_cast<uint16_t>(today.tm_mon + 1);
    want.day = static_cast<uint16_t>(today.tm_mday);
    want.visit_no = 1;
    // The stored means: the robot's own, within what its detection and the
    // X server's delivery can add (a few ms, more on a loaded machine that
    // runs other tests at the same time), minus the truncation to whole ms.
    for (int s = 0; s < 3; ++s) {
        const double left = from_real6(stored.rt_colour_results[s].left_time) * 1000.0;
        const double right = from_real6(stored.rt_colour_results[s].right_time) * 1000.0;
        std::printf("setting %d: left %.0f ms (robot %.1f ms), right %.0f ms (robot %.1f ms)\n", s + 1, left,
                    robot_means[s].left_ms, right, robot_means[s].right_ms);
        robot_check(left > robot_means[s].left_ms - 2 && left < robot_means[s].left_ms + 60,
                    "left time of setting " + std::to_string(s + 1));
        robot_check(right > robot_means[s].right_ms - 2 && right < robot_means[s].right_ms + 60,
                    "right time of setting " + std::to_string(s + 1));
        want.rt_colour_results[s] = stored.rt_colour_results[s];
    }
    robot_check(std::memcmp(&want, &stored, sizeof want) == 0, "people.dat differs from the visit the robot made");

    std::vector<uint32_t> sim_table;
    std::vector<uint8_t> sim_export;
    sim_table_and_export(stored, sim_table, sim_export);
    robot_check(table == sim_table, "the results table differs from the simulated machine's");
    if (table != sim_table) {
        robot_write_frame(lab + "/table.seen.rgb", table);
        robot_write_frame(lab + "/table.sim.rgb", sim_table);
    }
    robot_check(robot_read_file(lab + "/export.txt") == sim_export, "export.txt differs from the simulated machine's");
}

// The rows of a CSV file of the lab, its header first.
csv_rows read_lab_csv(const char* name) {
    const std::vector<uint8_t> bytes = robot_read_file(lab + "/" + name);
    csv_rows rows;
    bool ended = false;
    std::string problem;
    if (!read_csv(std::string(bytes.begin(), bytes.end()), rows, ended, problem) || !ended)
        robot_give_up(std::string(name) + " is not whole CSV: " + problem);
    return rows;
}

// The visit's id on every row of trials.csv, and visits.csv linking it to
// record 1 with the station's state as pptb --check told it.
void check_visit_log(size_t trial_rows) {
    int code = 0;
    real_station(code);  // the check's priority line
    const csv_rows trials = read_lab_csv("trials.csv");
    robot_check(trials.size() == 1 + trial_rows, "trials.csv holds " + std::to_string(trials.size() - 1) + " rows");
    const csv_rows visits = read_lab_csv(visit_log_file);
    robot_check(visits.size() == 3, "visits.csv holds " + std::to_string(visits.size()) + " lines, not 3");
    if (visits.size() != 3 || trials.size() < 2) return;
    for (const auto& row : visits)
        if (row.size() != size_t(visit_column_count)) robot_give_up("a row of visits.csv has the wrong number of cells");
    const std::vector<std::string>& begun = visits[1];
    const std::vector<std::string>& stored = visits[2];
    const std::string& id = begun[visit_column_id];
    robot_check(is_visit_id(id), "visits.csv: no visit id: " + id);
    for (size_t i = 1; i < trials.size(); ++i) {
        if (trials[i].size() != size_t(trial_column_count) || trials[i][column_visit_id] != id)
            robot_give_up("trials.csv row " + std::to_string(i) + " is not of the visit " + id);
    }
    robot_check(begun[visit_column_event] == "begun" && stored[visit_column_event] == "stored" &&
                    stored[visit_column_id] == id,
                "visits.csv: the visit's rows");
    robot_check(begun[visit_column_name] == "Anna M\xc3\xbcller" && begun[visit_column_group] == "Group 1",
                "visits.csv: the person as typed: " + begun[visit_column_name] + ", " + begun[visit_column_group]);
    robot_check(stored[visit_column_record] == "1" && stored[visit_column_visit_no] == "1" &&
                    stored[visit_column_trial_rows] == std::to_string(trial_rows),
                "visits.csv: record 1, visit 1, every trial row");
    const std::string& realtime = begun[visit_column_realtime];
    const std::string want_realtime = realtime_line.rfind("real-time: on, memory locked", 0) == 0 ? "on-locked"
                                      : realtime_line.rfind("real-time: on", 0) == 0          ? "on-unlocked"
                                      : realtime_line.find("not allowed") != std::string::npos ? "off-not-allowed"
                                      : realtime_line.find("PPTB_REALTIME=off") != std::string::npos
                                          ? "off-by-PPTB_REALTIME"
                                          : "on-locked or on-unlocked";
    std::printf("visits.csv: realtime %s, frames %s, sound %s, display %s, scale %s\n", realtime.c_str(),
                begun[visit_column_frames].c_str(), begun[visit_column_sound_driver].c_str(),
                begun[visit_column_display].c_str(), begun[visit_column_scale].c_str());
    // Allowed at the check: taken at start-up, with or without the memory locked.
    robot_check(realtime == want_realtime || (want_realtime.find(" or ") != std::string::npos &&
                                              (realtime == "on-locked" || realtime == "on-unlocked")),
                "visits.csv: real-time " + realtime + " where the check said \"" + realtime_line + "\"");
    robot_check(begun[visit_column_frames] == "at-once", "visits.csv: frames at once");
    // Xvfb's clock is CLOCK_MONOTONIC: the keys are timed by its stamps.
    robot_check(begun[visit_column_key_clock] == "server", "visits.csv: key clock " + begun[visit_column_key_clock]);
    robot_check(begun[visit_column_display].rfind("x11 ", 0) == 0 && begun[visit_column_scale] == "1x",
                "visits.csv: the display and its scale");
}

// From the TESTING screen after a test: Table stores the visit, Back to the
// main menu, and the program ends.
void store_visit_and_end() {
    robot_sleep_ms(300);
    robot_click(320, 420);  // Table: the visit is stored
    robot_sleep_ms(500);
    robot_click(320, 322);  // Back
    robot_move(rest_x, rest_y);
    expect_screen("main_menu");
    end_program();
}

// Person: name, group and age typed, each ended with Enter; Female clicked;
// the window as the simulated machine draws it; OK.
void register_person() {
    const unsigned u_umlaut = robot_map_spare_key(XK_udiaeresis);
    robot_click(320, 90);
    robot_sleep_ms(300);
    robot_type("Anna M");
    robot_tap(u_umlaut);
    robot_type("ller\rGroup 1\r34");
    robot_click(365, 201);
    robot_move(rest_x, rest_y);
    expect_screen("person");
    robot_click(390, 230);
    robot_move(rest_x, rest_y);
    expect_screen("main_menu");
}

// The lab's signal colours, the program started, the person registered,
// then Testing and the RT colour test, up to its start prompt.
void begin_colour_rt_visit() {
    uint8_t colours[9];
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 3; ++c) colours[3 * s + c] = signal_levels[s][c];
    write_lab_file("color.dat", colours, sizeof colours);

    start_program();
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");

    register_person();

    robot_click(320, 210);
    robot_sleep_ms(300);
    robot_click(320, 255);
}

void visit() {
    // Testing, then RT colour for all three settings.
    begin_colour_rt_visit();
    hand_times robot_means[3];
    for (int s = 0; s < 3; ++s) {
        robot_sleep_ms(500);
        robot_tap_sym(XK_Return);  // start prompt
        robot_means[s] = answer_colour_rt_setting(s);
        robot_sleep_ms(500);
        robot_tap_sym(XK_Return);  // continue prompt
    }
    if (!robot_wait_pixel(5, 5, light_grey, 5000)) robot_give_up("no TESTING screen after the test");
    robot_sleep_ms(300);

    // Table, Export, Back.
    robot_click(320, 420);
    robot_move(rest_x, rest_y);
    robot_sleep_ms(500);
    const std::vector<uint32_t> table = robot_screenshot();
    robot_click(200, 322);
    robot_click(320, 322);
    robot_move(rest_x, rest_y);
    expect_screen("main_menu");
    end_program();

    check_visit_files(robot_means, table);
    check_visit_log(72);
}
// A visit killed in the middle of a test (after the first of three
// settings): its 24 rows in trials.csv reach no record, and pptb-data check
// names the visit by its person and start.
void killed_visit() {
    begin_colour_rt_visit();
    robot_sleep_ms(500);
    robot_tap_sym(XK_Return);  // start prompt
    answer_colour_rt_setting(0);
    robot_sleep_ms(500);
    ::kill(robot_program(), SIGKILL);
    robot_wait_exit(5000);

    const std::string tool = std::filesystem::path(pptb).parent_path().string() + "/pptb-data";
    robot_start(tool, {"check", lab}, lab);
    std::string line, found;
    while (robot_next_line(line, 10000)) {
        std::printf("check: %s\n", line.c_str());
        if (line.find("(Anna M\xc3\xbcller, begun ") != std::string::npos) found = line;
    }
    robot_check(robot_wait_exit(10000) == 1, "pptb-data check has findings");
    robot_check(found.find("): 24 trial rows that never reached people.dat") != std::string::npos,
                "check names the killed visit by its person: " + found);
    const csv_rows visits = read_lab_csv(visit_log_file);
    robot_check(visits.size() == 2 && visits[1][visit_column_event] == "begun", "visits.csv: the visit begun, not stored");
}

// ---- reaction times trial by trial ----

// The colour reaction-time test answered by the robot, each press's count
// in trials.csv against the robot's own delay. "rt_busy": the robot at
// real-time priority with its memory locked, the X server at real-time
// priority (the test's script starts it so, beside a load on every core),
// and the program at normal priority: no count may be below the robot's
// delay by more than the robot's own look at the screen (1 ms), with frames
// at once ("rt_busy") and on the refresh ("rt_busy_vsync", PPTB_VSYNC=on);
// the figures of count - delay, and of the program's own unrounded time
// (onset_to_seen_us) - delay, are printed, not checked. "rt_vsync":
// the program with PPTB_VSYNC=on; each signal is seen at a refresh (-3 to
// +4 ms: the server's simulated refresh and the robot's look on a shared,
// loaded machine), and the stored means are the robot's within -1 to +3 ms.
// PROGRAM_TEST_SETTINGS (1 to 3, default 1) says how many settings are run.
void colour_rt_timing(bool busy) {
    const char* settings_env = std::getenv("PROGRAM_TEST_SETTINGS");
    const int settings = settings_env ? std::clamp(std::atoi(settings_env), 1, 3) : 1;
    uint8_t colours[9];
    for (int s = 0; s < 3; ++s)
        for (int c = 0; c < 3; ++c) colours[3 * s + c] = signal_levels[s][c];
    write_lab_file("color.dat", colours, sizeof colours);
    const bool realtime = robot_take_realtime(22);
    if (busy && !realtime) robot_give_up("the robot cannot take real-time priority");
    uint64_t refresh = 0, interval = 0;
    if (!busy && !robot_refresh_grid(refresh, interval)) robot_give_up("the X server gives no refresh times");
    if (!busy) std::printf("refresh interval %.3f ms\n", static_cast<double>(interval) / 1000.0);

    start_program();
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");
    register_person();
    robot_click(320, 210);  // Testing
    robot_sleep_ms(300);
    robot_click(320, 255);  // RT colour
    std::vector<robot_rt_trial> trials;
    double means[3][2] = {};
    for (int s = 0; s < settings; ++s) {
        robot_sleep_ms(500);
        robot_tap_sym(XK_Return);  // start prompt
        const std::vector<robot_rt_trial> setting = robot_answer_colour_rt_setting(s, signal_rgb[s], interval);
        for (const auto& r : setting) {
            means[s][0] += static_cast<double>(r.left_sent_us - r.seen_us) / 12000.0;
            means[s][1] += static_cast<double>(r.right_sent_us - r.seen_us) / 12000.0;
        }
        trials.insert(trials.end(), setting.begin(), setting.end());
        robot_sleep_ms(500);
        robot_tap_sym(s + 1 < settings ? XK_Return : XK_Escape);  // continue prompt
    }
    if (!robot_wait_pixel(5, 5, light_grey, 5000)) robot_give_up("no TESTING screen after the test");
    store_visit_and_end();

    const std::vector<int> counts = robot_logged_colour_rt_counts(lab + "/trials.csv");
    robot_check(counts.size() == 2 * trials.size(), "trials.csv holds " + std::to_string(counts.size()) +
                                                         " counts for " + std::to_string(2 * trials.size()) + " presses");
    const std::vector<double> errors = robot_count_errors(trials, std::vector<double>(counts.begin(), counts.end()));
    std::printf("count - robot's delay, %s: %s\n", realtime ? "robot at real-time priority" : "robot at normal priority",
                robot_figures(errors).c_str());
    // The program's own time of each press, unrounded: what the count
    // rounds up to whole milliseconds.
    std::printf("program's time - robot's delay: %s\n",
                robot_figures(robot_count_errors(trials, robot_logged_colour_rt_times_ms(lab + "/trials.csv")), 3).c_str());
    int short_counts = 0;
    for (double e : errors) short_counts += e < -1.0;
    robot_check(short_counts == 0, std::to_string(short_counts) + " presses counted short by more than 1 ms");
    const csv_rows visits = read_lab_csv(visit_log_file);
    const std::string key_clock = visits.size() > 1 && visits[1].size() == size_t(visit_column_count)
                                      ? visits[1][visit_column_key_clock] : "";
    std::printf("keys timed by: %s\n", key_clock.c_str());
    robot_check(key_clock == "server", "visits.csv: key clock \"" + key_clock + "\", not the X server's stamps");
    if (busy) return;

    std::vector<double> after_refresh;
    for (const auto& r : trials) after_refresh.push_back(static_cast<double>(r.seen_after_refresh_us) / 1000.0);
    std::printf("signal seen after the last refresh: %s\n", robot_figures(after_refresh).c_str());
    for (double a : after_refresh)
        robot_check(a >= -3.0 && a <= 4.0, "a signal seen " + std::to_string(a) + " ms after a refresh");
    const std::vector<uint8_t> people = robot_read_file(lab + "/people.dat");
    if (people.size() != sizeof(person_record)) robot_give_up("people.dat has " + std::to_string(people.size()) + " bytes");
    person_record stored;
    std::memcpy(&stored, people.data(), sizeof stored);
    for (int s = 0; s < settings; ++s) {
        const double left = from_real6(stored.rt_colour_results[s].left_time) * 1000.0;
        const double right = from_real6(stored.rt_colour_results[s].right_time) * 1000.0;
        std::printf("setting %d: left %.0f ms (robot %.1f ms), right %.0f ms (robot %.1f ms)\n", s + 1, left,
                    means[s][0], right, means[s][1]);
        robot_check(left >= means[s][0] - 1 && left <= means[s][0] + 3, "left mean of setting " + std::to_string(s + 1));
        robot_check(right >= means[s][1] - 1 && right <= means[s][1] + 3, "right mean of setting " + std::to_string(s + 1));
    }
}

// ---- a settings editor ----

// The RT colour editor left with Esc in each of its three settings rewrites
// color.dat with the values it loaded, three records of 3 bytes: a longer
// file is cut to them.
void editor() {
    const uint8_t loaded[12] = {1, 2, 3, 10, 20, 30, 61, 62, 63, 7, 7, 7};
    write_lab_file("color.dat", loaded, sizeof loaded);
    start_program();
    robot_tap_sym(XK_Return);
    robot_click(320, 150);  // Settings
    robot_sleep_ms(300);
    robot_click(320, 270);  // RT colour
    for (int s = 0; s < 3; ++s) {
        robot_sleep_ms(300);
        robot_tap_sym(XK_Escape);
    }
    robot_sleep_ms(300);
    robot_click(320, 390);  // Back
    robot_move(rest_x, rest_y);
    expect_screen("main_menu");
    end_program();
    const std::vector<uint8_t> file = robot_read_file(lab + "/color.dat");
    robot_check(file == std::vector<uint8_t>(loaded, loaded + 9), "color.dat is not the 9 bytes it loaded");
}
// ---- a click with a fast mouse ----

// A mouse that reports its place every millisecond from the press on, as a
// 1000 Hz mouse does: the pointer sweeps across the right outline of the
// Information button (x = 420) and the button comes up two pixels, two
// milliseconds, before or after the crossing. The Info window opens exactly
// when the button came up inside.
void fast_click() {
    struct sweep {
        int from_x, turn_x, to_x;  // pressed at from_x, then one pixel a millisecond
        int release_x;             // on the way back when turn_x is passed
        bool back;
        bool opens;
    };
    const sweep sweeps[] = {
        {400, 440, 440, 418, false, true},   // up inside, then out
        {400, 440, 440, 422, false, false},  // up just outside, then further out
        {410, 440, 400, 418, true, true},    // out and back, up just inside
        {410, 440, 400, 422, true, false},   // out and back, up just before coming in
        {400, 440, 440, 418, false, true},
        {400, 440, 440, 422, false, false},
        {410, 440, 400, 418, true, true},
        {410, 440, 400, 422, true, false},
        {400, 440, 440, 419, false, true},
        {400, 440, 440, 421, false, false},
    };
    int code = 0;
    const std::vector<uint32_t> info = sim_first_screen(real_station(code));
    start_program();
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");
    constexpr int y = 270;
    int n = 0;
    for (const sweep& s : sweeps) {
        ++n;
        robot_move(s.from_x, y);
        robot_sleep_ms(60);
        robot_button(1, true);
        uint64_t at = robot_now_us();
        bool turned = false;
        for (int x = s.from_x;;) {
            at += 1000;
            robot_sleep_until_us(at);
            robot_move(x, y);
            if (x == s.release_x && (turned || !s.back)) robot_button(1, false);
            if (x == s.turn_x) turned = true;
            if (turned && x == s.to_x) break;
            x += turned && s.back ? -1 : 1;
        }
        robot_sleep_ms(300);
        robot_move(rest_x, rest_y);
        const std::string sweep_name = "sweep " + std::to_string(n);
        std::string why;
        if (s.opens) {
            const bool opened = robot_wait_screen(info, 5000, why);
            robot_check(opened, sweep_name + ": no Info window: " + why);
            if (opened) robot_tap_sym(XK_Return);
        }
        const bool menu = robot_wait_screen(robot_read_frame(frames + "/main_menu.rgb"), 3000, why);
        if (!menu) robot_write_frame(lab + "/" + sweep_name + ".seen.rgb", robot_screenshot());
        robot_check(menu, sweep_name + (s.opens ? ": the Info window stayed: " : ": the Info window opened: ") + why);
    }
    end_program();
}

// ---- the sound reaction-time test, heard ----

// Setting 1 of the RT sound test, answered by a robot that hears each tone on
// the sink's monitor and presses the SHIFT keys at planned delays after its
// onset. The stored means are the robot's own, from the tone as heard (a
// count that ran from the call to sound() would be the output's latency
// longer).
// The lines of trials.csv as cells; its names hold no comma here.
std::vector<std::vector<std::string>> read_trial_log() {
    const std::vector<uint8_t> bytes = robot_read_file(lab + "/trials.csv");
    std::vector<std::vector<std::string>> rows;
    std::string cell;
    std::vector<std::string> row;
    for (const uint8_t b : bytes) {
        if (b == '\r') continue;
        if (b == ',' || b == '\n') {
            row.push_back(cell);
            cell.clear();
            if (b == '\n') rows.push_back(std::move(row)), row.clear();
        } else {
            cell += static_cast<char>(b);
        }
    }
    return rows;
}

double median_of(const std::vector<double>& v) { return quantile_of(v, 0.5); }

// The sound reaction-time test answered by the outside listener
// (robot/listener.h): it hears the sink's monitor on the sink's own clock,
// checked by reference clicks timed by their stream's reports, and presses each SHIFT
// key a fixed delay after it hears a tone. The program's counts must agree
// with those delays: each trial's onset_to_seen_us in trials.csv (the key's
// way through the X server on top), and the stored means.
//
// On PipeWire (`pipewire`) the PulseAudio service's reports of a playback
// stream leave out the graph's cycle (docs/timing.md, "PipeWire"): the
// clicks, timed by those reports as they are, are heard one graph period (a
// power of two of frames) after the reports put them, while the program
// adds the cycle and its counts must agree with the listener as on
// PulseAudio.
void sound_rt(bool pipewire) {
    listener_setup setup;
    setup.limit_s = 150;
    if (!listener_start(setup)) robot_give_up("cannot listen to the PulseAudio sink");
    // The hands at the ears' priority: a press sent late on a busy machine
    // would count against the program. The test's time limit bounds it.
    const bool realtime_hands = listener_take_realtime();
    const uint16_t tones[3] = {1000, 700, 1500};
    write_lab_file("sound.dat", tones, sizeof tones);

    start_program();
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");
    // The listener's reference clicks with the program's stream open, as
    // it hears the program. A listener that does not hear its own clicks
    // near where their stream's reports put them is no judge of the
    // program's (how near it is, real_listener_clicks checks). Up to three
    // clicks streams are tried, one after another.
    auto judges = [pipewire](const listener_calibration& c) {
        double period_ms = 0;
        for (unsigned frames = 32; pipewire && frames <= 8192; frames *= 2) {
            const double p = frames * 1000.0 / listener_rate_hz();
            if (std::abs(p - c.median_ms) < std::abs(period_ms - c.median_ms)) period_ms = p;
        }
        return c.heard >= c.played - 2 && c.median_ms > period_ms - 0.5 && c.median_ms < period_ms + 0.5;
    };
    listener_calibration ears;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ears = listener_calibrate(20);
        std::printf("listener: %u Hz, %s%s; its reference clicks: %d of %d heard, heard - played median %+.2f ms "
                    "(%+.2f to %+.2f)\n",
                    listener_rate_hz(), listener_realtime() ? "real-time" : "normal priority",
                    realtime_hands ? " (and the hands)" : "", ears.heard,
                    ears.played, ears.median_ms, ears.min_ms, ears.max_ms);
        if (judges(ears)) break;
    }
    robot_check(judges(ears), "the listener cannot time its own clicks");
    register_person();  // a visit without a name is not stored
    robot_click(320, 210);  // Testing
    robot_sleep_ms(300);
    robot_click(320, 310);  // RT sound
    robot_sleep_ms(500);
    listener_clear();
    robot_tap_sym(XK_Return);  // start prompt
    double delay_ms[12][2] = {};  // from the heard onset to the press sent
    for (int trial = 0; trial < 12; ++trial) {
        const uint64_t onset = listener_next_onset(10000);
        if (!onset) robot_give_up("no tone heard in trial " + std::to_string(trial + 1));
        // Delays with a fraction of a millisecond that differs from trial
        // to trial: the count's steps are whole milliseconds from the onset,
        // and whole delays would put every press at the same place in a step.
        const uint64_t fraction_us = static_cast<uint64_t>(trial) * 377 % 1000;
        const uint64_t left_us = (200 + 10 * static_cast<uint64_t>(trial)) * 1000 + fraction_us;
        const uint64_t right_us = (450 + 5 * static_cast<uint64_t>(trial)) * 1000 + (fraction_us + 500) % 1000;
        robot_sleep_until_us(onset + left_us);
        delay_ms[trial][0] = static_cast<double>(robot_now_us() - onset) / 1000.0;
        robot_key(robot_left_shift(), true);
        robot_sleep_until_us(onset + right_us);
        delay_ms[trial][1] = static_cast<double>(robot_now_us() - onset) / 1000.0;
        robot_key(robot_right_shift(), true);
        robot_sleep_ms(80);
        robot_key(robot_left_shift(), false);
        robot_key(robot_right_shift(), false);
        listener_clear();
    }
    robot_sleep_ms(500);
    robot_tap_sym(XK_Escape);  // continue prompt: the test ends
    // A loaded machine may take its time over the last trial's rows and the
    // prompt; the Esc waits in the key buffer meanwhile.
    if (!robot_wait_pixel(5, 5, light_grey, 15000)) {
        robot_write_frame(lab + "/after_test.seen.rgb", robot_screenshot());  // for PROGRAM_TEST_KEEP
        size_t logged = 0;
        for (const auto& row : read_trial_log())
            if (row.size() > column_test && row[column_test] == "rt_sound") ++logged;
        robot_give_up("no TESTING screen after the test (" + std::to_string(logged) + " of 24 rows in trials.csv)");
    }
    store_visit_and_end();
    listener_stop();

    // The output the visit was heard on, as visits.csv names it. SDL's
    // drivers do not time the tones: the counts are too long by what the
    // list says, measured by the sound server.
    const char* asked = std::getenv("PPTB_SOUND");
    const char* sdl_driver = std::getenv("SDL_AUDIODRIVER");
    const bool sdl = asked && std::string(asked) == "sdl";
    const std::string want_driver = sdl                                             ? std::string(sdl_driver ? sdl_driver : "")
                                    : asked && std::string(asked).rfind("alsa", 0) == 0 ? "alsa (pptb's own stream, timed by the device)"
                                                                                      : "pulseaudio (pptb's own stream, timed by the server)";
    const csv_rows visits = read_lab_csv(visit_log_file);
    if (visits.size() < 2 || visits[1].size() != size_t(visit_column_count)) robot_give_up("visits.csv has no begun row");
    const std::vector<std::string>& begun = visits[1];
    const std::string& driver = begun[visit_column_sound_driver];
    std::printf("visits.csv: sound %s, timed %s, late %s ms\n", driver.c_str(), begun[visit_column_sound_timed].c_str(),
                begun[visit_column_sound_late_ms].c_str());
    robot_check(driver == want_driver, "visits.csv: the sound output " + driver + ", not " + want_driver);
    robot_check(begun[visit_column_sound_timed] == (sdl ? "no" : "yes"), "visits.csv: sound_timed");
    robot_check(sdl == !begun[visit_column_sound_late_ms].empty(), "visits.csv: sound_late_ms measured where not timed");
    const double late_ms = sdl ? std::atof(begun[visit_column_sound_late_ms].c_str()) : 0;

    const std::vector<uint8_t> people = robot_read_file(lab + "/people.dat");
    if (people.size() != sizeof(person_record)) robot_give_up("people.dat has " + std::to_string(people.size()) + " bytes");
    person_record stored;
    std::memcpy(&stored, people.data(), sizeof stored);
    std::vector<double> errors[2];
    for (const auto& row : read_trial_log()) {
        if (row.size() <= column_onset_to_seen_us || row[column_test] != "rt_sound" || row[column_setting] != "1") continue;
        const int trial = std::atoi(row[column_trial].c_str());
        const int hand = row[column_response] == "left" ? 0 : 1;
        if (trial < 1 || trial > 12) continue;
        errors[hand].push_back(std::atof(row[column_onset_to_seen_us].c_str()) / 1000.0 - delay_ms[trial - 1][hand]);
    }
    const char* hand_names[2] = {"left", "right"};
    for (int hand = 0; hand < 2; ++hand) {
        double sum = 0;
        for (const auto& d : delay_ms) sum += d[hand];
        const double listener = sum / 12;
        const double mean = from_real6(hand == 0 ? stored.rt_sound_results[0].left_time : stored.rt_sound_results[0].right_time) * 1000.0;
        const std::vector<double>& e = errors[hand];
        const double median = median_of(e);
        std::printf("setting 1, %s: stored %.0f ms, listener %.1f ms; onset_to_seen - listener's: min %+.2f ms, median %+.2f, "
                    "p99 %+.2f, max %+.2f (%zu)\n",
                    hand_names[hand], mean, listener, e.empty() ? 0 : quantile_of(e, 0.0), median,
                    e.empty() ? 0 : quantile_of(e, 0.99), e.empty() ? 0 : quantile_of(e, 1.0), e.size());
        // The mean is cut to whole ms, the count rounds each press up to a
        // whole step, and the key passes the X server: -1 to +3 ms. Each
        // trial's time from the onset to the key seen is the listener's
        // delay, the key's way and the wait for the next step's look (half a
        // step on average): within 1 ms at the median.
        // Where the output does not time the tones, every count is too long
        // by what visits.csv says: to within 2 ms, as SDL writes its stream
        // a buffer (5.8 ms) at a time and the server's reports of it are
        // samples of that.
        const double within_ms = sdl ? 2 : 1;
        robot_check(mean > listener + late_ms - within_ms && mean < listener + late_ms + 3,
                    std::string(hand_names[hand]) + " mean of setting 1");
        robot_check(e.size() == 12, std::string("12 ") + hand_names[hand] + " rows in trials.csv");
        robot_check(median > late_ms - within_ms && median < late_ms + within_ms,
                    std::string(hand_names[hand]) + " onset_to_seen_us against the listener");
    }
}

// ---- the installed program ----

// The program as a package installs it, started in a lab that `pptb
// --new-lab` made, which holds no font file: the instructions in font 3
// from the installed data, over the shades of the example settings.
void installed() {
    start_program();
    robot_tap_sym(XK_Return);
    expect_screen("main_menu");
    robot_click(320, 210);  // Testing
    robot_sleep_ms(300);
    robot_click(320, 90);  // Ability of colour shades discrimination
    robot_move(rest_x, rest_y);
    expect_screen("shade_instructions");
    robot_tap_sym(XK_Escape);
    robot_sleep_ms(300);
    robot_click(320, 420);  // Table
    robot_sleep_ms(300);
    robot_click(320, 322);  // Back
    robot_move(rest_x, rest_y);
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
    else if (scenario == "visit") visit();
    else if (scenario == "killed_visit") killed_visit();
    else if (scenario == "editor") editor();
    else if (scenario == "fast_click") fast_click();
    else if (scenario == "scaled" || scenario == "scaled_fit") scaled();
    else if (scenario.rfind("sound_rt", 0) == 0) sound_rt(scenario.rfind("sound_rt_pipewire", 0) == 0);
    else if (scenario == "rt_busy" || scenario == "rt_busy_vsync") colour_rt_timing(true);
    else if (scenario == "rt_vsync") colour_rt_timing(false);
    else if (scenario == "installed") installed();
    else robot_give_up("no scenario " + scenario);
    robot_disconnect();
    if (robot_failures == 0) std::printf("real program, %s: all checks passed\n", scenario.c_str());
    return robot_failures == 0 ? 0 : 1;
}
