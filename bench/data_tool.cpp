// pptb-data on a big lab: `trials` and `check` of a trial log of 2.4
// million rows (their peak memory, beside the file's size; half the log
// for comparison), the report of one visit in a lab of 100,000 visits
// and 2.4 million rows (its time), and the lab's overview, `merge` of the
// lab into a new directory and `merge --into` of one rescued visit with
// its trial rows at 100,000 and 400,000 visits (their peak memory against
// the number of visits). The tool runs as its own process, as a
// researcher runs it; the figures are wall-clock times and the peak
// resident memory the kernel reports for the child.
//   bench_data_tool PPTB_DATA [RUNS]
// PPTB_BENCH_KEEP_LAB=DIR only makes the lab there (PPTB_BENCH_VISITS
// visits, 100,000 unless given).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "lab/csv_text.h"
#include "lab/person_record.h"
#include "lab/register_records.h"
#include "lab/setting_mean.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

namespace {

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

// A visit rescued into a file of its own beside the lab (its record, and
// its trial rows that the log could not take): what merge --into takes
// back. Its name is one the lab has not seen.
void make_rescue(const std::string& dir) {
    std::filesystem::create_directories(dir);
    person_record r{};
    set_counted_text(r.name, "RESCUED PERSON");
    set_counted_text(r.group, "SPORT");
    r.age = 30;
    r.year = 2026;
    r.month = 12;
    r.day = 1;
    r.visit_no = visit_number(1);
    const count_unit* unit = facts_of(test_id::colour_reaction).unit;
    long long sum[2] = {0, 0};
    std::string rows = csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count));
    for (int t = 1; t <= 12; ++t) {
        for (int hand = 0; hand < 2; ++hand) {
            const int count = 250 + t * 3 + hand;
            sum[hand] += count;
            rows += csv_row({"2026-12-01T09:00:00", "rescued person", "sport", "30", "female", "rt_colour", "1",
                             std::to_string(t), "", "63 0 0", hand ? "right" : "left", "", std::to_string(count), unit->log_name,
                             std::to_string(count * 1000), "1500", "1.1", "00000000000000000000000000000001"});
        }
    }
    r.rt_colour_results[0] = {to_real6(setting_mean_seconds(int32_t(sum[0]), unit->per_second)),
                              to_real6(setting_mean_seconds(int32_t(sum[1]), unit->per_second))};
    std::ofstream(dir + "/people-unsaved-bench.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(&r), sizeof r);
    std::ofstream(dir + "/trials-unsaved-bench.csv", std::ios::binary) << rows;
}

// Runs the tool with `args`, its output to /dev/null.
run_result run_tool(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> all = {tool};
    all.insert(all.end(), args.begin(), args.end());
    return run_child(all, true);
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
        const char* visits = std::getenv("PPTB_BENCH_VISITS");
        make_lab(keep, visits ? std::atoi(visits) : 100000);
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
        if (visits >= 100000) {  // merge: its memory against the number of visits
            std::vector<double> seconds, memory;
            int code = 0;
            for (int i = 0; i < std::max(1, runs / 2); ++i) {
                const std::string out = root + "/merged";
                std::filesystem::create_directories(out);
                const run_result r = run_tool(tool, {"merge", out + "/people.dat", lab + "/people.dat"});
                std::filesystem::remove_all(out);
                seconds.push_back(r.seconds);
                memory.push_back(r.peak_mb);
                code = r.code;
            }
            figures(("merge into a new directory (exit " + std::to_string(code) + "), time").c_str(), seconds, "s");
            figures("merge, peak memory", memory, "MB");
            seconds.clear();
            memory.clear();
            // Taken in once (the later runs find it there and leave it out).
            for (int i = 0; i < std::max(1, runs / 2); ++i) {
                const std::string rescue = root + "/rescue";
                make_rescue(rescue);
                const run_result r = run_tool(tool, {"merge", "--into", lab, rescue + "/people-unsaved-bench.dat",
                                                     rescue + "/trials-unsaved-bench.csv"});
                std::filesystem::remove_all(rescue);
                seconds.push_back(r.seconds);
                memory.push_back(r.peak_mb);
                code = r.code;
            }
            figures(("merge --into of one rescued visit (exit " + std::to_string(code) + "), time").c_str(), seconds, "s");
            figures("merge --into, peak memory", memory, "MB");
        }
        if (visits > 100000) {  // the largest lab: its overview and merge alone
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
