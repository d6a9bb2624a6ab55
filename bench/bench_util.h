// Small helpers shared by the benchmarks.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/quantile.h"
#include "platform/platform.h"
#include "platform/machine_state.h"

inline uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// CPU time of the whole process (who = RUSAGE_SELF) or of the calling
// thread (RUSAGE_THREAD).
inline double cpu_seconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One line of figures: min, median, p99, max of the values (quantile_of).
inline void print_figures(const char* what, const std::vector<double>& values, const char* unit) {
    std::printf("  %-36s min %+.3f, median %+.3f, p99 %+.3f, max %+.3f %s (%zu)\n", what, quantile_of(values, 0.0),
                quantile_of(values, 0.5), quantile_of(values, 0.99), quantile_of(values, 1.0), unit, values.size());
}

// With PPTB_BENCH_PRIORITY=realtime the benchmark runs at the program's
// real-time priority (pptb-bench --realtime); it says which it has.
inline void take_priority() {
    const char* want = std::getenv("PPTB_BENCH_PRIORITY");
    if (want && std::strcmp(want, "realtime") == 0) {
        raise_priority();
        std::printf("  (priority: %s)\n", machine_realtime().on ? "real-time, SCHED_FIFO" : "normal: real-time refused");
    }
}

// Opens the screen as the program does; false (with a line) when it cannot.
inline bool open_screen() {
    register_bgi_font(&triplex_font_image);
    register_bgi_font(&small_font_image);
    register_bgi_driver(&egavga_driver_image);
    int driver = 0;
    int mode = 0;
    init_graph(driver, mode, "");
    if (graph_result() != gr_ok) {
        std::printf("  (no display: skipped)\n");
        return false;
    }
    return true;
}
