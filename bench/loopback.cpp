// A station's sound card against the server's timing: clicks played on a
// sink, heard on a source, with a loopback cable from the card's output to
// its line input (or, with no arguments, a null sink and its monitor under
// tools/with_pulse.sh, where the figure is the listener's own delay).
//
//   bench_loopback [SOURCE [SINK [CLICKS]]]
//
// Each click is played when the server's reports of the clicks' stream say
// (robot/listener.h) and heard on the source by the outside listener;
// heard − played is what lies beyond the server's knowledge: the card's
// output and input (converters, the cable) and the listener's own delay on
// the recording. `pactl list short sources` and `pactl list short sinks`
// name them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "robot/listener.h"

int main(int argc, char** argv) {
    listener_setup setup;
    if (argc > 1) setup.source = argv[1];
    if (argc > 2) setup.sink = argv[2];
    const int clicks = argc > 3 ? std::atoi(argv[3]) : 50;
    setup.limit_s = 60 + clicks;
    std::printf("loopback: clicks on %s, heard on %s\n", setup.sink.empty() ? "the default sink" : setup.sink.c_str(),
                setup.source.c_str());
    if (!listener_start(setup)) return 1;
    const listener_calibration c = listener_calibrate(clicks);
    listener_stop();
    std::printf("  listener: %u Hz, %s; %d of %d clicks heard\n", c.click_rate_hz,
                listener_realtime() ? "real-time" : "normal priority", c.heard, c.played);
    std::printf("  heard - played by the server's reports: min %+.2f, median %+.2f, p99 %+.2f, max %+.2f ms\n", c.min_ms,
                c.median_ms, c.p99_ms, c.max_ms);
    std::printf("  heard - played by the library's latency: min %+.2f, median %+.2f, p99 %+.2f, max %+.2f ms\n",
                c.interpolated_min_ms, c.interpolated_median_ms, c.interpolated_p99_ms, c.interpolated_max_ms);
    return c.heard > 0 ? 0 : 1;
}
