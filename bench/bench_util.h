// Small helpers shared by the benchmarks.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform.h"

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

// Value at fraction q (0..1) of the sorted values.
inline double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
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
