// pptb-data push of a lab of 100,000 visits (2.4 million trial rows) into a
// PostgreSQL server: the first push into empty tables, and a second push
// that finds nothing new; wall-clock seconds and the tool's peak resident
// memory as the kernel reports them for the child (the server's own work
// is in the time, not in the memory). Run beside a server of its own:
//   tests/pg/with_postgres.sh bench_push PPTB_DATA BENCH_DATA_TOOL [RUNS]
// (bench_data_tool makes the lab, as its own benchmark makes it).
#include <libpq-fe.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/quantile.h"

namespace {

double now_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void figures(const char* what, const std::vector<double>& v, const char* unit) {
    std::printf("  %-40s min %.3f, median %.3f, p99 %.3f, max %.3f %s (%zu)\n", what, quantile_of(v, 0),
                quantile_of(v, 0.5), quantile_of(v, 0.99), quantile_of(v, 1), unit, v.size());
}

struct run_result {
    double seconds, peak_mb;
    int code;
};

// Runs a program with its output to /dev/null, `env` added to its environment.
run_result run(const std::vector<std::string>& args, const char* env = nullptr) {
    std::fflush(stdout);
    const double start = now_s();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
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

bool sql(const std::string& conninfo, const std::string& statement) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    PGresult* res = PQexec(conn, statement.c_str());
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "bench_push: %s: %s", statement.c_str(), PQerrorMessage(conn));
    PQclear(res);
    PQfinish(conn);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* host = std::getenv("PPTB_TEST_PG_HOST");
    if (argc < 3 || host == nullptr) {
        std::fprintf(stderr, "usage: tests/pg/with_postgres.sh bench_push PPTB_DATA BENCH_DATA_TOOL [RUNS]\n");
        return 2;
    }
    const std::string tool = argv[1], maker = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::string user = std::getenv("PPTB_TEST_PG_USER") ? std::getenv("PPTB_TEST_PG_USER") : "pptb";
    char tmpl[] = "/tmp/pptb-bench-push-XXXXXX";
    if (!mkdtemp(tmpl)) return 2;
    const std::string lab = std::string(tmpl) + "/lab";
    const std::string keep = "PPTB_BENCH_KEEP_LAB=" + lab;
    if (run({maker, tool}, keep.c_str()).code != 0) return 2;
    std::ofstream(lab + "/lab-name.txt") << "bench\n";
    std::printf("pptb-data push of a lab of 100,000 visits, 2,400,000 trial rows (trials.csv %.0f MB)\n",
                double(std::filesystem::file_size(lab + "/trials.csv")) / (1024.0 * 1024.0));
    std::printf("  (wall-clock seconds; peak resident memory of pptb-data; server on a Unix socket, fsync off)\n");
    std::vector<double> first_s, first_mb, again_s, again_mb;
    int first_code = 0, again_code = 0;
    const std::string admin = "host=" + std::string(host) + " user=" + user + " dbname=postgres";
    for (int i = 0; i < runs; ++i) {
        const std::string db = "bench_push_" + std::to_string(i);
        if (!sql(admin, "CREATE DATABASE " + db)) return 2;
        const std::string conninfo = "host=" + std::string(host) + " user=" + user + " dbname=" + db;
        const run_result first = run({tool, "push", "--init", lab, conninfo});
        first_s.push_back(first.seconds);
        first_mb.push_back(first.peak_mb);
        first_code = first.code;
        const run_result again = run({tool, "push", lab, conninfo});
        again_s.push_back(again.seconds);
        again_mb.push_back(again.peak_mb);
        again_code = again.code;
        sql(admin, "DROP DATABASE " + db);
    }
    figures(("first push (exit " + std::to_string(first_code) + "), time").c_str(), first_s, "s");
    figures("first push, peak memory", first_mb, "MB");
    figures(("second push, nothing new (exit " + std::to_string(again_code) + "), time").c_str(), again_s, "s");
    figures("second push, peak memory", again_mb, "MB");
    std::filesystem::remove_all(tmpl);
    return first_code == 0 && again_code == 0 ? 0 : 1;
}
