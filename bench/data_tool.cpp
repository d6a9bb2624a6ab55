// pptb-data on a big lab: `trials` and `check` of a trial log of 2.4
// million rows (their peak memory, beside the file's size; half the log
// for comparison), and the report of one visit in a lab of 100,000 visits
// and 2.4 million rows (its time). The tool runs as its own process, as a
// researcher runs it; the figures are wall-clock times and the peak
// resident memory the kernel reports for the child.
//   bench_data_tool PPTB_DATA [RUNS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/quantile.h"
#include "lab/csv_text.h"
#include "lab/person_record.h"
#include "lab/register_records.h"
#include "lab/setting_mean.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

namespace {

double now_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void figures(const char* what, const std::vector<double>& v, const char* unit) {
    std::printf("  %-44s min %.3f, median %.3f, p99 %.3f, max %.3f %s (%zu)\n", what, quantile_of(v, 0), quantile_of(v, 0.5),
                quantile_of(v, 0.99), quantile_of(v, 1), unit, v.size());
}

// A lab of `visits` visits, each of one reaction-time setting (24 rows), in
// `dir`, each with its id and its rows in visits.csv.
void make_lab(const std::string& dir, int visits) {
    std::filesystem::create_directories(dir);
    std::ofstream log(dir + "/trials.csv", std::ios::binary);
    std::ofstream people(dir + "/people.dat", std::ios::binary);
    std::ofstream list(dir + "/visits.csv", std::ios::binary);
    log << csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count));
    list << csv_row(std::vector<std::string>(visit_columns, visit_columns + visit_column_count));
    std::string rows;
    for (int k = 0; k < visits; ++k) {
        const int day = 1 + k % 28, month = 1 + (k / 28) % 12, year = 2020 + k / (28 * 12 * 50);
        const test_facts& test = facts_of(k % 2 ? test_id::sound_reaction : test_id::colour_reaction);
        const int setting = 1 + (k / 2) % 3;
        char start[32];
        std::snprintf(start, sizeof start, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, 8 + (k / 3600) % 10,
                      (k / 60) % 60, k % 60);
        const std::string name = "person " + std::to_string(k % 40000), group = k % 3 ? "sport" : "psych";
        long long sum[2] = {0, 0};
        char id[40];
        std::snprintf(id, sizeof id, "%016llx%016llx", 0x9e3779b97f4a7c15ull * unsigned(k + 1), (unsigned long long)k);
        rows.clear();
        for (int t = 1; t <= 12; ++t) {
            for (int hand = 0; hand < 2; ++hand) {
                const int count = 220 + (k * 7 + t * 13 + hand * 5) % 160;
                sum[hand] += count;
                rows += csv_row({start, name, group, std::to_string(20 + k % 40), k % 2 ? "male" : "female",
                                 test.log_name, std::to_string(setting), std::to_string(t), "",
                                 test.test == test_id::colour_reaction ? "63 0 0" : "1000", hand ? "right" : "left",
                                 "", std::to_string(count), test.unit->log_name, std::to_string(count * 1000 + 417),
                                 "1500", "1.1", id});
            }
        }
        log << rows;
        person_record r{};
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        set_counted_text(r.name, upper);
        std::string group_upper = group;
        for (char& c : group_upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        set_counted_text(r.group, group_upper);
        r.age = uint8_t(20 + k % 40);
        r.gender = uint8_t(k % 2);
        r.year = uint16_t(year);
        r.month = uint16_t(month);
        r.day = uint16_t(day);
        r.visit_no = visit_number(1 + k / 40000);
        const double units = test.unit->per_second;
        hands_results_of(r, test.test)[setting - 1] = {to_real6(setting_mean_seconds(int32_t(sum[0]), units)),
                                                       to_real6(setting_mean_seconds(int32_t(sum[1]), units))};
        people.write(reinterpret_cast<const char*>(&r), sizeof r);
        std::vector<std::string> begun(visit_column_count), stored(visit_column_count);
        begun[visit_column_id] = stored[visit_column_id] = id;
        begun[visit_column_event] = visit_begun;
        begun[visit_column_start] = start;
        begun[visit_column_name] = name;
        begun[visit_column_group] = group;
        begun[visit_column_version] = "1.1";
        begun[visit_column_realtime] = "on-locked";
        begun[visit_column_frames] = "at-once";
        begun[visit_column_sound_driver] = "pulseaudio (pptb's own stream, timed by the server)";
        stored[visit_column_event] = visit_stored;
        stored[visit_column_record] = std::to_string(k + 1);
        stored[visit_column_visit_no] = std::to_string(r.visit_no);
        stored[visit_column_trial_rows] = "24";
        list << csv_row(begun) << csv_row(stored);
    }
}

struct run_result {
    double seconds;
    double peak_mb;
    int code;
};

// Runs the tool with `args`, its output to /dev/null.
run_result run_tool(const std::string& tool, const std::vector<std::string>& args) {
    std::fflush(stdout);
    const double start = now_s();
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv = {const_cast<char*>(tool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {now_s() - start, double(usage.ru_maxrss) / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_data_tool PPTB_DATA [RUNS]\n");
        return 2;
    }
    const std::string tool = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (const char* keep = std::getenv("PPTB_BENCH_KEEP_LAB")) {  // only make the big lab, there
        make_lab(keep, 100000);
        return 0;
    }
    char tmpl[] = "/tmp/pptb-bench-data-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const std::string root = tmpl;
    std::printf("pptb-data on a big lab (wall-clock seconds; peak resident memory of the tool)\n");
    for (const int visits : {50000, 100000, 400000}) {
        const std::string lab = root + "/lab" + std::to_string(visits);
        make_lab(lab, visits);
        const double log_mb = double(std::filesystem::file_size(lab + "/trials.csv")) / (1024.0 * 1024.0);
        std::printf("  lab: %d visits, %d trial rows, trials.csv %.0f MB\n", visits, visits * 24, log_mb);
        // The lab's overview: its memory against the number of visits.
        {
            std::vector<double> seconds, memory;
            for (int i = 0; i < std::max(1, runs / 2); ++i) {
                const run_result r = run_tool(tool, {"report", lab});
                seconds.push_back(r.seconds);
                memory.push_back(r.peak_mb);
            }
            figures("report (the lab's overview), time", seconds, "s");
            figures("report (the lab's overview), peak memory", memory, "MB");
        }
        if (visits > 100000) {  // the largest lab: its overview alone
            std::filesystem::remove_all(lab);
            std::printf("\n");
            continue;
        }
        for (const char* command : {"trials", "check"}) {
            std::vector<double> seconds, memory;
            int code = 0;
            for (int i = 0; i < std::max(1, runs / 2); ++i) {
                const run_result r = run_tool(tool, {command, lab});
                seconds.push_back(r.seconds);
                memory.push_back(r.peak_mb);
                code = r.code;
            }
            const std::string what = std::string(command) + " (exit " + std::to_string(code) + "), time";
            figures(what.c_str(), seconds, "s");
            figures((std::string(command) + ", peak memory").c_str(), memory, "MB");
        }
        std::vector<double> seconds, memory;
        for (int i = 0; i < runs; ++i) {
            const run_result r = run_tool(tool, {"report", lab, "--record", std::to_string(visits / 2 + i)});
            seconds.push_back(r.seconds);
            memory.push_back(r.peak_mb);
        }
        figures("report --record N, time", seconds, "s");
        figures("report --record N, peak memory", memory, "MB");
        std::printf("\n");
    }
    std::filesystem::remove_all(root);
    return 0;
}
