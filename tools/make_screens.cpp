// Renders screens of the program on the simulated machine.
//   pptb_screens DIRECTORY           PNG files for the documentation
//   pptb_screens --frames DIRECTORY  raw frames with the pointer at the
//                                    robot's resting place, for comparing
//                                    with screenshots of the real machine
//   pptb_screens --check DIRECTORY   compares each screen, pixel by pixel,
//                                    with DIRECTORY's PNG file of it; a
//                                    screen that differs is saved as
//                                    NAME.drawn.png in the current directory
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/platform.h"
#include "register/people_file.h"
#include "register/current_person.h"
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "shell/main_menu.h"
#include "shell/system_reset.h"
#include "platform/sim/sim.h"

namespace {
std::string out_dir;
bool frames = false;
bool checking = false;
std::string drawn_dir;         // where --check leaves the screens that differ
std::set<std::string> drawn;   // the names of the screens drawn
bool failed = false;

// Where the robot of the real-window tests leaves the pointer.
constexpr int rest_x = 600, rest_y = 450;

// Compares the frame (without the pointer, as the PNG files are saved) with
// the committed file of the screen.
void check(const char* name) {
    const std::string path = out_dir + "/" + name + ".png";
    std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(frame.data(), false);
    int width = 0, height = 0;
    std::vector<uint32_t> want;
    bool same = false;
    if (!sim_read_png(path, width, height, want)) {
        std::fprintf(stderr, "%s: missing or not a PNG file this tool reads\n", path.c_str());
    } else if (width != screen_width || height != screen_height) {
        std::fprintf(stderr, "%s: %dx%d, the screen is %dx%d\n", path.c_str(), width, height, screen_width, screen_height);
    } else {
        long differ = 0;
        size_t first = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            if ((frame[i] & 0xFFFFFF) == (want[i] & 0xFFFFFF)) continue;
            if (differ++ == 0) first = i;
        }
        same = differ == 0;
        if (!same)
            std::fprintf(stderr, "%s: %ld pixels differ, the first at (%d, %d)\n", path.c_str(), differ,
                         int(first % screen_width), int(first / screen_width));
    }
    if (same) return;
    failed = true;
    const std::string mine = drawn_dir + "/" + name + ".drawn.png";
    if (sim_save_png(mine, false)) std::fprintf(stderr, "  drawn now: %s\n", mine.c_str());
}

void save(const char* name) {
    drawn.insert(name);
    if (checking) {
        check(name);
        return;
    }
    std::string path = out_dir + "/" + name + (frames ? ".rgb" : ".png");
    bool ok = frames ? sim_save_frame(path, true) : sim_save_png(path, false);
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        failed = true;
    }
}

// Runs the program with a script that saves screens at the times it gives.
void run(void (*script)()) {
    system_reset();
    sim_start({});
    sim_at(400, sim_move(rest_x, rest_y));
    script();
    sim_run([] { run_program(); });
}

// The example settings of a new lab, in the current directory.
void write_example_settings() {
    settings_reset();
    example_settings();
    save_settings();
    settings_reset();
}

// Clicks the Settings screen's button of editor n, saves the editor's
// screen and leaves it with Esc three times.
void open_editor(uint64_t t, int n, const char* name) {
    sim_click(t, 320, 30 + 60 * n);
    sim_inspect(t + 800, [name] { save(name); });
    sim_type(t + 900, "\x1b\x1b\x1b", 50);
}
}  // namespace

int main(int argc, char** argv) {
    frames = argc == 3 && std::string(argv[1]) == "--frames";
    checking = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !frames && !checking) {
        std::fprintf(stderr, "usage: pptb_screens [--frames | --check] DIRECTORY\n");
        return 2;
    }
    out_dir = std::filesystem::absolute(argv[argc - 1]).string();
    drawn_dir = std::filesystem::current_path().string();
    if (!checking) std::filesystem::create_directories(out_dir);
    // The program reads its settings from the current directory: use an
    // empty scratch directory with the font file that lies beside this tool,
    // as a lab has it.
    std::string scratch = (std::filesystem::temp_directory_path() / "pptb-screens-XXXXXX").string();
    if (!mkdtemp(scratch.data())) {
        std::fprintf(stderr, "cannot make a scratch directory\n");
        return 1;
    }
    std::error_code ec;
    auto font = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "sans.jhf";
    std::filesystem::copy_file(font, std::filesystem::path(scratch) / "sans.jhf", ec);
    std::filesystem::current_path(scratch);

    // The Info window of a lab with its settings (the station's lines say
    // what the simulated machine has: sound and a printer port).
    run([] {
        write_example_settings();
        sim_inspect(500, [] { save("info"); });
        sim_at(600, sim_key(13));
        sim_inspect(700, [] { save("main_menu"); });
        sim_at(800, sim_key(27));
        sim_inspect(900, [] { save("exit_question"); });
        sim_at(1000, sim_key('j'));
    });
    run([] {
        sim_at(500, sim_key(13));
        sim_click(600, 320, 90);  // Person
        sim_type(800, "Anna M\x81ller\rGroup 1\r34");
        sim_click(1500, 365, 201);  // Female
        sim_at(1600, sim_move(rest_x, rest_y));
        sim_inspect(1700, [] { save("person"); });
        sim_click(1800, 390, 230);  // OK
        sim_at(2000, sim_key(27));
        sim_at(2100, sim_key('j'));
    });

    // The browser and the results table of a small register.
    system_reset();
    sim_start({});
    const char* names[] = {"Anna", "Bert", "Anna"};
    for (const char* name : names) {
        register_reset();
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "Group 1");
        current_person.age = 34;
        current_person.year = 2026;
        current_person.month = 3;
        current_person.day = 7;
        const double times[] = {0.452, 0.398, 0.612};
        for (int s = 0; s < 3; ++s) {
            current_person.shade_results[s] = {static_cast<int16_t>(10 - 4 * s), to_real6(times[s])};
            current_person.rt_colour_results[s] = {to_real6(times[s] - 0.12), to_real6(times[s] - 0.1)};
        }
        append_visit();
    }
    register_reset();
    run([] {
        sim_at(500, sim_key(13));
        sim_click(600, 320, 90);    // Person
        sim_click(800, 250, 230);   // Find..
        sim_click(1000, 250, 127);  // the third row
        sim_inspect(1200, [] { save("find"); });
        sim_click(1300, 360, 230);  // Yes
        sim_click(1500, 320, 230);  // Look..
        sim_inspect(1700, [] { save("results"); });
        sim_click(1800, 320, 322);  // Back
        sim_click(2000, 390, 230);  // OK
        sim_at(2200, sim_key(27));
        sim_at(2300, sim_key('j'));
    });
    run([] {
        write_example_settings();
        sim_at(100, sim_key(13));
        sim_click(200, 320, 150);
        sim_inspect(500, [] { save("settings_menu"); });
        open_editor(1000, 1, "shade_editor");
        open_editor(3000, 2, "speed_editor");
        open_editor(5000, 3, "pitch_editor");
        open_editor(7000, 4, "rt_colour_editor");
        open_editor(9000, 5, "rt_sound_editor");
        sim_click(11000, 320, 390);
        sim_at(11500, sim_key(27));
        sim_at(11600, sim_key('j'));
    });
    // The shade test's instructions: font 3 over the example shades.
    run([] {
        write_example_settings();
        sim_at(100, sim_key(13));
        sim_click(200, 320, 210);  // Testing
        sim_click(500, 320, 90);   // Ability of colour shades discrimination
        sim_inspect(1000, [] { save("shade_instructions"); });
        sim_at(1100, sim_key(27));  // leaves the test at its start prompt
        sim_click(1400, 320, 420);  // Table
        sim_click(1800, 320, 322);  // Back
        sim_at(2200, sim_key(27));
        sim_at(2300, sim_key('j'));
    });
    std::filesystem::current_path(drawn_dir);
    std::filesystem::remove_all(scratch, ec);
    if (checking) {
        if (failed)
            std::printf("the screens differ from %s: renew them with make screens\n", out_dir.c_str());
        else
            std::printf("%zu screens as in %s\n", drawn.size(), out_dir.c_str());
    }
    return failed ? 1 : 0;
}
