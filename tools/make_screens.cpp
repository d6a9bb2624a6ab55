// Renders screens of the program on the simulated machine and saves them as
// PNG files, for the documentation: pptb_screens DIRECTORY.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform.h"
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
    return 0;
}
