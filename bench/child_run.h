// A program run as its own process by a benchmark, as a researcher runs it:
// its wall-clock time and the peak resident memory the kernel reports for
// it; and the figures line of such measures.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/quantile.h"

inline double now_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One line of figures: min, median, p99, max of the values.
inline void figures(const char* what, const std::vector<double>& v, const char* unit) {
    std::printf("  %-44s min %.3f, median %.3f, p99 %.3f, max %.3f %s (%zu)\n", what, quantile_of(v, 0),
                quantile_of(v, 0.5), quantile_of(v, 0.99), quantile_of(v, 1), unit, v.size());
}

struct run_result {
    double seconds;
    double peak_mb;
    int code;  // its exit code, -1 when it did not exit
};

// Runs args[0] with `args`, its output to /dev/null (its errors too when
// `quiet`), `env` ("NAME=value") added to its environment.
inline run_result run_child(const std::vector<std::string>& args, bool quiet, const char* env = nullptr) {
    std::fflush(stdout);
    const double start = now_s();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
        if (quiet && !std::freopen("/dev/null", "w", stderr)) _exit(126);
        if (env) putenv(const_cast<char*>(env));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {now_s() - start, double(usage.ru_maxrss) / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
