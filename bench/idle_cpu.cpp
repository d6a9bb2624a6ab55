// CPU use of an idle polling loop with the screen open: key_pressed and the
// mouse status as fast as the loop turns, for 2 s, as a menu waits for
// input. Goal: under 5 % of one core.
#include "bench_util.h"

int main(int argc, char** argv) {
    std::printf("idle polling loop (goal: under 5%% of one core)%s%s\n", argc > 1 ? ", " : "", argc > 1 ? argv[1] : "");
    if (!open_screen()) return 0;
    uint16_t buttons = 0;
    mouse_driver_reset(buttons);
    mouse_driver_show();
    const uint64_t start = monotonic_ns();
    const double cpu_start = cpu_seconds();
    const double thread_start = cpu_seconds(RUSAGE_THREAD);
    long passes = 0;
    while (monotonic_ns() - start < 2000000000ull) {
        if (key_pressed()) read_key();
        uint16_t x = 0;
        uint16_t y = 0;
        mouse_driver_status(buttons, x, y);
        ++passes;
    }
    const double wall = static_cast<double>(monotonic_ns() - start) / 1e9;
    const double cpu = cpu_seconds() - cpu_start;
    const double thread = cpu_seconds(RUSAGE_THREAD) - thread_start;
    std::printf("  %.2f s: CPU %.1f %% of one core (the polling thread alone %.1f %%), %.2f passes per ms\n", wall,
                100.0 * cpu / wall, 100.0 * thread / wall, static_cast<double>(passes) / (wall * 1000.0));
    close_graph();
    return 0;
}
