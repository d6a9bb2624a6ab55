// Renders screens of the program on the simulated machine and saves them as
// PNG files, for the documentation: pptb_screens DIRECTORY.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform.h"
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "shell/main_menu.h"
#include "sim/sim.h"

namespace {
std::string out_dir;

void save(const char* name) {
    std::string path = out_dir + "/" + name + ".png";
    if (!sim_save_png(path, false)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// Runs the program with a script that saves screens at the times it gives.
void run(void (*script)()) {
    sim_start({});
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: pptb_screens DIRECTORY\n");
        return 2;
    }
    out_dir = std::filesystem::absolute(argv[1]).string();
    std::filesystem::create_directories(out_dir);
    // The program reads its settings from the current directory: use an
    // empty scratch directory.
    auto scratch = std::filesystem::temp_directory_path() / "pptb-screens";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);

    run([] {
        sim_inspect(500, [] { save("info"); });
        sim_at(600, sim_key(13));
        sim_inspect(700, [] { save("main_menu"); });
        sim_at(800, sim_key(27));
        sim_inspect(900, [] { save("exit_question"); });
        sim_at(1000, sim_key('j'));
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
    return 0;
}
