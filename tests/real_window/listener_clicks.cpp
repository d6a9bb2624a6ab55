// The outside listener (robot/listener.h) against reference clicks: a
// stream of its own with the program's buffer plays clicks, each timed by
// that stream's own timing reports, and the listener must hear each where
// the reports put it. Run under tools/with_pulse.sh (or with_pipewire.sh);
// the sink's rate and a second client on it come from there.
//
//   real_listener_clicks [CLICKS [CLICK_RATE_HZ [BOUND_MS]]]
//
// Exit code 0 when the median of heard − played is within ±BOUND_MS (0.1
// unless given) and at least all but two clicks were heard, 1 when not,
// 77 when there is no server to listen to.
#include <cstdio>
#include <cstdlib>

#include "robot/listener.h"

int main(int argc, char** argv) {
    const int clicks = argc > 1 ? std::atoi(argv[1]) : 30;
    const unsigned click_rate = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    const double bound_ms = argc > 3 ? std::atof(argv[3]) : 0.1;
    listener_setup setup;
    setup.limit_s = 60 + clicks;
    if (!listener_start(setup)) return 77;
    const listener_calibration c = listener_calibrate(clicks, click_rate);
    const unsigned sink_rate = listener_rate_hz();
    listener_stop();
    const char* second = std::getenv("WITH_PULSE_SECOND_CLIENT");
    std::printf("listener on a %u Hz sink%s, clicks at %u Hz: %d of %d heard; heard - played min %+.3f, median %+.3f, "
                "p99 %+.3f, max %+.3f ms\n",
                sink_rate, second && *second ? " with a second client asking for 1 ms" : "", c.click_rate_hz, c.heard,
                c.played, c.min_ms, c.median_ms, c.p99_ms, c.max_ms);
    const bool ok = c.heard >= c.played - 2 && c.median_ms >= -bound_ms && c.median_ms <= bound_ms;
    if (!ok) std::printf("the listener does not hear the clicks where their stream's reports put them\n");
    return ok ? 0 : 1;
}
