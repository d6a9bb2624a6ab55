// Drift of 10,000 consecutive delay(1) against CLOCK_MONOTONIC, the count a
// reaction time is made of. Goal: under 1 ms in total. Run without a screen
// and, when a display is there, with the screen open (input is taken during
// every wait then).
#include "bench_util.h"

#include <cstring>

namespace {

void run(const char* label) {
    constexpr int steps = 10000;
    std::vector<double> step_us;
    step_us.reserve(steps);
    // The chain starts at the call of its first delay: N chained delays end
    // N ms after it, however late any one of them returned.
    const uint64_t start = monotonic_ns();
    delay(1);
    uint64_t last = monotonic_ns();
    for (int i = 0; i < steps; ++i) {
        delay(1);
        const uint64_t now = monotonic_ns();
        step_us.push_back(static_cast<double>(now - last) / 1000.0);
        last = now;
    }
    const double total_ms = static_cast<double>(last - start) / 1e6 - 1.0;
    std::printf("  %-14s 10000 x delay(1) = %.3f ms, drift %+.3f ms\n", label, total_ms, total_ms - steps);
    print_figures("  one step:", step_us, "us");
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("delay drift (goal: |drift| under 1 ms over 10000 steps)\n");
    take_priority();
    run("no screen:");
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0 && open_screen()) {
        run("screen open:");
        close_graph();
    }
    return 0;
}
