// pptb-data push of a lab of 100,000 visits (2.4 million trial rows) into a
// PostgreSQL server: the first push into empty tables, and a second push
// that finds nothing new; wall-clock seconds and the tool's peak resident
// memory as the kernel reports them for the child (the server's own work
// is in the time, not in the memory). Run beside a server of its own:
//   tests/pg/with_postgres.sh bench_push PPTB_DATA BENCH_DATA_TOOL [RUNS]
// (bench_data_tool makes the lab, as its own benchmark makes it).
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"

namespace {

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
    if (run_child({maker, tool}, false, keep.c_str()).code != 0) return 2;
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
        const run_result first = run_child({tool, "push", "--init", lab, conninfo}, false);
        first_s.push_back(first.seconds);
        first_mb.push_back(first.peak_mb);
        first_code = first.code;
        const run_result again = run_child({tool, "push", lab, conninfo}, false);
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
