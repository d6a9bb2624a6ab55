// Growth time of the speed test's square on the real machine, with the
// screen open: the program's own presentation (motion_trial, as in the
// demonstration, no answer) at a step delay of 10 ms, after a wait as the
// test has before every presentation. Goal: 64 x 10 ms = 640 ms within 1%,
// whatever the presents of the growing square cost. With PPTB_VSYNC=on the
// frames go on the refresh: it also prints when the full square was shown
// (the flip the display reported), after the last step's time.
#include "battery/motion_trial.h"
#include "bench_util.h"
#include "settings/settings_tables.h"

int main() {
    constexpr int presentations = 20;
    constexpr double goal_ms = 640.0;
    std::printf("speed test square growth at step delay 10 ms (goal: %.0f ms +- 1%%)\n", goal_ms);
    take_priority();
    if (!open_screen()) return 0;
    speed_settings[1] = {63, 63, 0, {10, 10, 10, 10}};
    const bool on_refresh = machine_display().on_refresh;
    if (on_refresh) std::printf("  (frames on the refresh, %.2f Hz)\n", machine_display().refresh_millihertz / 1000.0);
    std::vector<double> growth_ms, full_shown_after_ms;
    int within = 0;
    for (int i = 0; i < presentations; ++i) {
        set_fill_style(solid_fill, 0);
        bar(250, 100, 400, 300);
        delay(500);
        const uint64_t start = monotonic_ns();
        const motion_answer shown = motion_trial(true, 1, 1);
        const double ms = static_cast<double>(monotonic_ns() - start) / 1e6;
        growth_ms.push_back(ms);
        if (on_refresh) {
            flush_display();  // the last step, if not yet shown
            full_shown_after_ms.push_back((static_cast<double>(frame_onset_us()) -
                                           static_cast<double>(shown.onset_us)) / 1000.0 - goal_ms);
        }
        if (ms >= goal_ms * 0.99 && ms <= goal_ms * 1.01) ++within;
    }
    close_graph();
    print_figures("growth of 64 steps:", growth_ms, "ms");
    if (on_refresh) print_figures("full square shown after its time:", full_shown_after_ms, "ms");
    std::printf("  %d of %d within 1%%; median %+.2f%%\n", within, presentations,
                (quantile_of(growth_ms, 0.5) / goal_ms - 1) * 100);
    return 0;
}
