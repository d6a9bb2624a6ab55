// The hand-off of a full-screen stimulus on the real machine, as the colour
// shade test makes it: the trigger goes out, the screen is filled, and the
// count starts when the frame has been handed to the display. Prints the
// present alone (flush_display after a full-screen fill) and the trigger
// write to the present's return, and to the frame's onset (the time the
// count starts from: the flip with PPTB_VSYNC=on, else just before the
// hand-off): the trigger's lead. Goal: a full-screen present under 1 ms
// median. Without a printer port the trigger writes nothing and costs
// nothing; the ppdev write itself is a few microseconds.
#include "bench_util.h"
#include "input/trigger.h"

int main() {
    constexpr int presents = 300;
    std::printf("full-screen present (goal: median under 1 ms)\n");
    take_priority();
    if (!open_screen()) return 0;
    std::vector<double> present_ms, trigger_ms, lead_ms;
    for (int i = 0; i < presents; ++i) {
        delay(5);
        const uint64_t trigger = monotonic_ns();
        const uint64_t trigger_us = clock_us();
        trigger_high();
        set_fill_style(solid_fill, i % 2 ? 0 : 4 + i % 8);
        bar(0, 0, get_max_x(), get_max_y());
        const uint64_t drawn = monotonic_ns();
        flush_display();
        const uint64_t handed = monotonic_ns();
        lead_ms.push_back(static_cast<double>(frame_onset_us() - trigger_us) / 1e3);
        trigger_low();
        present_ms.push_back(static_cast<double>(handed - drawn) / 1e6);
        trigger_ms.push_back(static_cast<double>(handed - trigger) / 1e6);
    }
    // Pictures that are not one colour: every row changed (stripes of two
    // colours, alternating), and one outline of the growing square.
    std::vector<double> picture_ms, square_ms;
    for (int i = 0; i < presents; ++i) {
        delay(5);
        for (int y = 0; y < 480; y += 16) {
            set_fill_style(solid_fill, (y / 16 + i) % 2 ? 1 : 14);
            bar(0, y, get_max_x(), y + 15);
        }
        uint64_t drawn = monotonic_ns();
        flush_display();
        picture_ms.push_back(static_cast<double>(monotonic_ns() - drawn) / 1e6);
        delay(5);
        set_color(4 + i % 8);
        rectangle(320 - 1 - i % 64, 200 - 1 - i % 64, 320 + 1 + i % 64, 200 + 1 + i % 64);
        drawn = monotonic_ns();
        flush_display();
        square_ms.push_back(static_cast<double>(monotonic_ns() - drawn) / 1e6);
    }
    close_graph();
    print_figures("present of a full-screen fill:", present_ms, "ms");
    print_figures("trigger write to present return:", trigger_ms, "ms");
    print_figures("trigger write to the frame's onset:", lead_ms, "ms");
    print_figures("present, every row changed:", picture_ms, "ms");
    print_figures("present, one outline of the square:", square_ms, "ms");
    return 0;
}
