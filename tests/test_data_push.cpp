// pptb-data push against a real PostgreSQL server (tests/pg/with_postgres.sh
// starts one for the `data_push` test; without it these are skipped): a
// lab with trials pushed, its views equal to the tool's CSV, a second push
// that sends nothing, three labs pushing at once, pushes killed at random
// moments and pushed again, a visit of other content refused, and each
// error (no server, a password on the command line, a wrong password, no
// tables, another version, a full disk, the connection cut) as one line and
// a non-zero exit, the lab's files untouched. And norm sets from the
// database: a lab's own set again, a set spanning two sites, and norms'
// faults with no file left behind.
#include <libpq-fe.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "battery_fixture.h"
#include "csv_reader.h"
#include "data/data_tool.h"
#include "data/push_rows.h"
#include "lab/person_record.h"
#include "lab/register_records.h"
#include "lab/setting_mean.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "lab_file_support.h"
#include "process_support.h"
#include "register/people_file.h"
#include "register/trial_log.h"

namespace fs = std::filesystem;

namespace {

using rows = std::vector<std::vector<std::string>>;

// The rows of a query (NULL as an empty cell); a failed query fails the test.
rows query(const std::string& conninfo, const std::string& sql, std::vector<std::string>* names = nullptr) {
    rows out;
    PGconn* conn = PQconnectdb(conninfo.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* res = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(res);
    EXPECT_TRUE(status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) << sql << ": " << PQresultErrorMessage(res);
    for (int r = 0; r < PQntuples(res); ++r) {
        out.emplace_back();
        for (int c = 0; c < PQnfields(res); ++c) out.back().push_back(PQgetvalue(res, r, c));
    }
    if (names) {
        for (int c = 0; c < PQnfields(res); ++c) names->push_back(PQfname(res, c));
    }
    PQclear(res);
    PQfinish(conn);
    return out;
}

std::string one(const std::string& conninfo, const std::string& sql) {
    const rows r = query(conninfo, sql);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
}

// A lab of `visits` visits made as the stations write it: one RT setting
// each (24 trial rows), every fifth visit from before the ids (no row in
// visits.csv, no visit_id in its trials: joined by what its rows hold).
void make_lab(const std::string& dir, const std::string& site, int visits, int first = 0) {
    fs::create_directories(dir);
    std::ofstream log(dir + "/trials.csv", std::ios::binary);
    std::ofstream people(dir + "/people.dat", std::ios::binary);
    std::ofstream list(dir + "/visits.csv", std::ios::binary);
    std::ofstream(dir + "/lab-name.txt") << site << "\n";
    log << csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count));
    list << csv_row(std::vector<std::string>(visit_columns, visit_columns + visit_column_count));
    for (int n = first; n < first + visits; ++n) {
        const int k = n - first;
        const test_facts& test = facts_of(n % 2 ? test_id::sound_reaction : test_id::colour_reaction);
        const int setting = 1 + (n / 2) % 3;
        char start[32];
        std::snprintf(start, sizeof start, "2026-%02d-%02dT%02d:%02d:%02d", 1 + n % 12, 1 + n % 28, 8 + n % 10,
                      n % 60, (n / 60) % 60);
        const std::string name = n % 3 ? "person " + std::to_string(n) : "O'Brien, \"Bo\" " + std::to_string(n);
        const bool with_id = n % 5 != 3;
        char id[40];
        std::snprintf(id, sizeof id, "%016llx%016llx", 0x9e3779b97f4a7c15ull * unsigned(n + 1), (unsigned long long)n);
        long long sum[2] = {0, 0};
        for (int t = 1; t <= 12; ++t) {
            for (int hand = 0; hand < 2; ++hand) {
                const int count = 220 + (n * 7 + t * 13 + hand * 5) % 160;
                sum[hand] += count;
                log << csv_row({start, name, "grp", std::to_string(20 + n % 40), n % 2 ? "male" : "female",
                                test.log_name, std::to_string(setting), std::to_string(t), "",
                                test.test == test_id::colour_reaction ? "63 0 0" : "1000", hand ? "right" : "left", "",
                                std::to_string(count), test.unit->log_name, std::to_string(count * 1000 + 417), "1500",
                                "1.1", with_id ? id : ""});
            }
        }
        person_record r{};
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        set_counted_text(r.name, upper);
        set_counted_text(r.group, "GRP");
        r.age = uint8_t(20 + n % 40);
        r.gender = uint8_t(n % 2);
        r.year = 2026;
        r.month = uint16_t(1 + n % 12);
        r.day = uint16_t(1 + n % 28);
        r.visit_no = 1;
        hands_results_of(r, test.test)[setting - 1] = {
            to_real6(setting_mean_seconds(int32_t(sum[0]), test.unit->per_second)),
            to_real6(setting_mean_seconds(int32_t(sum[1]), test.unit->per_second))};
        people.write(reinterpret_cast<const char*>(&r), sizeof r);
        if (!with_id) continue;
        std::vector<std::string> begun(visit_column_count), stored(visit_column_count);
        begun[visit_column_id] = stored[visit_column_id] = id;
        begun[visit_column_event] = visit_begun;
        begun[visit_column_start] = start;
        begun[visit_column_name] = name;
        begun[visit_column_group] = "grp";
        begun[visit_column_version] = "1.1";
        begun[visit_column_realtime] = "on-locked";
        begun[visit_column_frames] = "at-once";
        begun[visit_column_sound_driver] = "pulseaudio";
        stored[visit_column_event] = visit_stored;
        stored[visit_column_record] = std::to_string(k + 1);
        stored[visit_column_visit_no] = "1";
        stored[visit_column_trial_rows] = "24";
        list << csv_row(begun) << csv_row(stored);
    }
}

// Every file of a lab with its bytes.
std::map<std::string, std::string> lab_bytes(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = file_text(e.path().string());
    return files;
}

class data_push_test : public battery_test {
protected:
    void SetUp() override {
        const char* host = std::getenv("PPTB_TEST_PG_HOST");
        if (host == nullptr) GTEST_SKIP() << "no PostgreSQL server (the data_push test starts one)";
        battery_test::SetUp();
        host_ = host;
        const std::string user = std::getenv("PPTB_TEST_PG_USER") ? std::getenv("PPTB_TEST_PG_USER") : "pptb";
        std::random_device seed;
        db_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(seed() % 1000000);
        admin_ = "host=" + host_ + " user=" + user + " dbname=postgres";
        query(admin_, "CREATE DATABASE " + db_);
        conninfo_ = "host=" + host_ + " user=" + user + " dbname=" + db_;
    }
    void TearDown() override {
        if (!db_.empty()) query(admin_, "DROP DATABASE IF EXISTS " + db_ + " WITH (FORCE)");
        if (!host_.empty()) battery_test::TearDown();
    }

    // A visit as the program makes it (data_visits_test's), stored by Table.
    void program_visit(const std::string& lab, const char* name) {
        restart();
        fs::current_path(dir_ / lab);
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "grp");
        current_person.age = 30;
        clear_results();
        trial_log_visit_started();
        one_rt_setting();
        person_record stored{};
        EXPECT_TRUE(store_visit(current_person, stored));
        fs::current_path(dir_);
    }

    // Each pushed visit whole: its record, its 15 results and its trials
    // (24 rows each in make_lab's labs). The number of visits.
    long whole_visits() {
        EXPECT_EQ(one(conninfo_, "SELECT count(*) FROM pptb_visit v WHERE NOT EXISTS "
                                 "(SELECT 1 FROM pptb_record r WHERE r.visit_key = v.visit_key) OR "
                                 "(SELECT count(*) FROM pptb_result r WHERE r.visit_key = v.visit_key) <> 15 OR "
                                 "(SELECT count(*) FROM pptb_trial t WHERE t.visit_key = v.visit_key) <> 24"),
                  "0");
        return std::stol(one(conninfo_, "SELECT count(*) FROM pptb_visit"));
    }

    std::string host_, db_, admin_, conninfo_;
};

// The rows of the tool's CSV after its header.
rows body(const std::string& text) {
    rows r = read_back(text);
    if (!r.empty()) r.erase(r.begin());
    return r;
}

// The rows of a view without its last column (the site).
rows without_site(rows r) {
    for (auto& row : r) row.pop_back();
    return r;
}

// A norm set's lines without its description (which names where the
// sample came from).
std::vector<std::string> set_without_description(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(file_text(path));
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 12, "description ") != 0) lines.push_back(line);
    }
    return lines;
}

std::string description_of(const std::string& path) {
    std::istringstream in(file_text(path));
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 12, "description ") == 0) return line.substr(12);
    }
    return "";
}

// A norm set's values by "test setting measure", and its people.
std::map<std::string, std::vector<double>> set_values(const std::string& path, long& people) {
    std::map<std::string, std::vector<double>> values;
    std::istringstream in(file_text(path));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word, test, setting, measure;
        words >> word;
        if (word == "people") words >> people;
        if (word != "values") continue;
        size_t n = 0;
        words >> test >> setting >> measure >> n;
        std::vector<double>& v = values[test + " " + setting + " " + measure];
        for (std::string cell; words >> cell;) v.push_back(std::strtod(cell.c_str(), nullptr));
        EXPECT_EQ(v.size(), n) << line;
    }
    return values;
}

}  // namespace

TEST_F(data_push_test, a_lab_is_pushed_once_and_its_views_are_the_tools_csv) {
    fs::create_directories(dir_ / "lab");
    write_file((dir_ / "lab/lab-name.txt").string(), "Room 2, Basel\n");
    program_visit("lab", "Ann");
    program_visit("lab", "O'Neil, \"B\"");
    program_visit("lab", "Ann");
    program_visit("lab", "Tab\tand \\ back");
    const std::string lab = (dir_ / "lab").string();
    const auto before = lab_bytes(lab);

    tool_result first = tool({"push", "--init", lab, conninfo_});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, "Room 2, Basel: 4 visits sent, 0 in the database already\n");
    const tool_result again = tool({"push", lab, conninfo_});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "Room 2, Basel: 0 visits sent, 4 in the database already\n");

    // The views: the columns and cells of pptb-data csv and trials, the site after them.
    const tool_result csv_out = tool({"csv", lab + "/people.dat"}), trials_out = tool({"trials", lab});
    ASSERT_EQ(csv_out.code, 0) << csv_out.err;
    ASSERT_EQ(trials_out.code, 0) << trials_out.err;
    for (const auto& [view, text] : {std::pair{"pptb_visits", csv_out.out}, std::pair{"pptb_trials", trials_out.out}}) {
        std::vector<std::string> names;
        const rows got = query(conninfo_, std::string("SELECT * FROM ") + view, &names);
        std::vector<std::string> header = read_back(text)[0];
        header.push_back("site");
        EXPECT_EQ(names, header) << view;
        EXPECT_EQ(without_site(got), body(text)) << view;
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].back(), "Room 2, Basel");
    }
    EXPECT_EQ(body(trials_out.out).size(), 96u);
    EXPECT_EQ(lab_bytes(lab), before);
}

TEST_F(data_push_test, three_labs_pushing_at_once_store_each_visit_once) {
    // Two stations with copies of one lab (the same visit ids), and another lab.
    make_lab((dir_ / "a").string(), "A", 600);
    make_lab((dir_ / "b").string(), "B", 600);
    write_file((dir_ / "b/lab-name.txt").string(), "A\n");  // the same site, a copy of its files
    make_lab((dir_ / "c").string(), "C", 400, 5000);
    ASSERT_EQ(tool({"push", "--init", (dir_ / "c").string(), conninfo_}).code, 0);
    query(conninfo_, "TRUNCATE pptb_trial, pptb_result, pptb_record, pptb_visit, pptb_site");
    std::vector<pid_t> children;
    for (const char* lab : {"a", "b", "c"}) {
        const std::string path = (dir_ / lab).string();
        children.push_back(process_support::spawn([&] { return tool({"push", path, conninfo_}).code; }));
    }
    for (const pid_t child : children) EXPECT_EQ(process_support::wait_for(child, 60000), 0);
    EXPECT_EQ(whole_visits(), 1000);
    EXPECT_EQ(one(conninfo_, "SELECT count(DISTINCT visit_id) FROM pptb_visit"), std::to_string(480 + 320));
    const tool_result again = tool({"push", (dir_ / "b").string(), conninfo_});
    EXPECT_EQ(again.out, "A: 0 visits sent, 600 in the database already\n");
}

TEST_F(data_push_test, a_push_killed_at_random_moments_leaves_whole_visits_and_the_next_completes_it) {
    const std::string lab = (dir_ / "lab").string();
    make_lab(lab, "K", 2000);
    const auto before = lab_bytes(lab);
    // A push killed as it begins, about when it makes the tables: none, or
    // whole visits.
    pid_t child = process_support::spawn([&] { return tool({"push", "--init", lab, conninfo_}).code; });
    for (int i = 0; i < 20000 && one(conninfo_, "SELECT count(*) FROM pg_stat_activity WHERE "
                                               "application_name = 'pptb-data push'") == "0"; ++i) {
        const timespec pause{0, 100000};
        ::nanosleep(&pause, nullptr);
    }
    ::kill(child, SIGKILL);
    process_support::wait_for(child, 60000);
    const bool made = one(conninfo_, "SELECT to_regclass('pptb_visit') IS NOT NULL") == "t";
    long stored = made ? whole_visits() : 0;
    fs::create_directories(dir_ / "init");
    write_file((dir_ / "init/lab-name.txt").string(), "init\n");
    ASSERT_EQ(tool({"push", "--init", (dir_ / "init").string(), conninfo_}).code, 0);
    // Pushes killed once the database holds a random number of the visits,
    // a random moment after that.
    std::mt19937 random(std::random_device{}());
    for (int i = 0; i < 5; ++i) {
        if (2000 - stored <= 200) break;  // the last batch: the push below sends it
        const long target = i == 0 ? 0 : stored + long(random() % size_t(2000 - stored - 200));
        child = process_support::spawn([&] { return tool({"push", lab, conninfo_}).code; });
        for (int n = 0; n < 100000 && std::stol(one(conninfo_, "SELECT count(*) FROM pptb_visit")) < target; ++n) {
            const timespec pause{0, 2000000};
            ::nanosleep(&pause, nullptr);
        }
        const timespec after{0, long(random() % 300) * 1000000L};
        ::nanosleep(&after, nullptr);
        ::kill(child, SIGKILL);
        process_support::wait_for(child, 60000);
        const long now = whole_visits();
        EXPECT_GE(now, stored);
        stored = now;
    }
    const tool_result last = tool({"push", lab, conninfo_});
    EXPECT_EQ(last.code, 0) << last.err;
    EXPECT_EQ(last.out, "K: " + std::to_string(2000 - stored) + " visits sent, " + std::to_string(stored) +
                            " in the database already\n");
    EXPECT_EQ(whole_visits(), 2000);
    EXPECT_EQ(lab_bytes(lab), before);
}

TEST_F(data_push_test, a_visit_of_other_content_under_a_known_key_is_refused_and_named) {
    const std::string lab = (dir_ / "lab").string(), other = (dir_ / "other").string();
    make_lab(lab, "S", 10);
    ASSERT_EQ(tool({"push", "--init", lab, conninfo_}).code, 0);
    const std::string kept = one(conninfo_, "SELECT sum(count) FROM pptb_trial");
    // Another lab holds visit 2 (an id) with one trial's count changed, and
    // a new visit: the new one is sent, visit 2 is named and not overwritten.
    make_lab(other, "T", 12);
    std::string log = file_text(other + "/trials.csv");
    const size_t second = log.find("\r\n2026-03-03T") + 2;  // visit 2's first row
    const size_t count_at = log.find(",ms,", second);
    const size_t cell = log.rfind(',', count_at - 1) + 1;
    log.replace(cell, count_at - cell, "999");
    write_file(other + "/trials.csv", log);
    const auto before = lab_bytes(other);
    const tool_result r = tool({"push", other, conninfo_});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("people.dat record 3 ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the database holds it with other content; not sent, nothing overwritten"), std::string::npos);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "T: 4 visits sent, 7 in the database already, 1 refused\n");
    // Visit 2's trials are as the first lab sent them.
    EXPECT_EQ(one(conninfo_, "SELECT sum(t.count) FROM pptb_trial t JOIN pptb_visit v USING (visit_key) "
                             "WHERE v.site = 'S'"),
              kept);
    EXPECT_EQ(lab_bytes(other), before);
}

TEST_F(data_push_test, each_fault_of_the_database_is_one_line_and_a_non_zero_exit_with_the_lab_untouched) {
    const std::string lab = (dir_ / "lab").string();
    make_lab(lab, "E", 1200);
    const auto before = lab_bytes(lab);
    struct fault {
        const char* what;
        std::string conninfo;
        int code;
        const char* message;
    };
    // The station's role of docs/database.md, with its password.
    ASSERT_EQ(tool({"push", "--init", (dir_ / "none").string(), conninfo_}).code, 2);
    const std::string station = "host=" + host_ + " user=station dbname=" + db_;
    const std::string pgpass = (dir_ / "pgpass").string();
    auto password = [&](const char* word) {
        write_file(pgpass, "*:*:*:station:" + std::string(word) + "\n");
        ::chmod(pgpass.c_str(), 0600);
    };
    ::setenv("PGPASSFILE", pgpass.c_str(), 1);
    query(admin_, "DO $$ BEGIN CREATE ROLE station LOGIN PASSWORD 'right'; "
                  "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    password("wrong");
    const fault faults[] = {
        {"no server", "host=" + (dir_ / "nowhere").string() + " dbname=x", 3, "push stopped: cannot connect"},
        {"a password on the command line", conninfo_ + " password=secret", 2, "~/.pgpass"},
        {"a password in the URI", "postgresql://station:secret@localhost/x", 2, "~/.pgpass"},
        {"a wrong password", station, 3, "password authentication failed"},
        {"no tables yet", conninfo_, 3, "pptb-data push --init makes them"},
    };
    for (const fault& f : faults) {
        const tool_result r = tool({"push", lab, f.conninfo});
        EXPECT_EQ(r.code, f.code) << f.what << ": " << r.err;
        EXPECT_NE(r.err.find(f.message), std::string::npos) << f.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << f.what << ": " << r.err;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << f.what;
    }
    // The tables, and the station's grants: insert and read only.
    {
        fs::create_directories(dir_ / "empty");
        write_file((dir_ / "empty/lab-name.txt").string(), "Init\n");
        const tool_result init = tool({"push", "--init", (dir_ / "empty").string(), conninfo_});
        ASSERT_EQ(init.code, 0) << init.err;
    }
    query(conninfo_, "GRANT CONNECT, TEMPORARY ON DATABASE " + db_ + " TO station; "
                     "GRANT SELECT ON pptb_schema, pptb_visits, pptb_trials TO station; "
                     "GRANT SELECT, INSERT ON pptb_site, pptb_visit, pptb_record, pptb_result, pptb_trial TO station");
    password("right");

    // A full disk on the server while the trials go in: nothing of that
    // batch stays; once there is room the push sends all.
    query(conninfo_, "CREATE FUNCTION full_disk() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                     "IF (SELECT count(*) FROM pptb_visit) > 600 THEN "
                     "RAISE EXCEPTION 'could not extend file: No space left on device' USING ERRCODE = '53100'; "
                     "END IF; RETURN NULL; END $$; "
                     "CREATE TRIGGER full_disk AFTER INSERT ON pptb_trial FOR EACH STATEMENT EXECUTE FUNCTION full_disk()");
    tool_result r = tool({"push", lab, station});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("the database server's disk is full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("600 visits sent before stay"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(whole_visits(), 600);
    query(conninfo_, "DROP TRIGGER full_disk ON pptb_trial");

    // Another version of the tables.
    query(conninfo_, "UPDATE pptb_schema SET version = 99");
    r = tool({"push", lab, station});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("the database's pptb tables are of version 99; this pptb-data writes version 1"),
              std::string::npos)
        << r.err;
    query(conninfo_, "UPDATE pptb_schema SET version = 1");
    // Tables of version 1 made by a build with other station columns.
    query(conninfo_, "ALTER TABLE pptb_visit ADD COLUMN sound_clock text");
    r = tool({"push", lab, station});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "pptb-data: push stopped: the database's pptb_visit has other columns than version 1 of this "
                     "pptb-data\n");
    query(conninfo_, "ALTER TABLE pptb_visit DROP COLUMN sound_clock");

    // The connection cut while a push runs: the server ends its session.
    const std::string out_file = (dir_ / "cut.txt").string();
    query(conninfo_, "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                     "PERFORM pg_sleep(0.2); RETURN NULL; END $$; "
                     "CREATE TRIGGER slow AFTER INSERT ON pptb_trial FOR EACH STATEMENT EXECUTE FUNCTION slow()");
    const pid_t child = process_support::spawn([&] {
        const tool_result cut = tool({"push", lab, station});
        write_file(out_file, cut.err);
        return cut.code;
    });
    for (int i = 0; i < 5000 && one(conninfo_, "SELECT count(*) FROM pg_stat_activity WHERE "
                                               "application_name = 'pptb-data push' AND wait_event = 'PgSleep'") == "0";
         ++i) {
        const timespec pause{0, 2000000};
        ::nanosleep(&pause, nullptr);
    }
    query(conninfo_, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'pptb-data push'");
    EXPECT_EQ(process_support::wait_for(child, 60000), 3);
    const std::string cut = file_text(out_file);
    EXPECT_NE(cut.find("push stopped: the connection to the database was lost"), std::string::npos) << cut;
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 1) << cut;
    query(conninfo_, "DROP TRIGGER slow ON pptb_trial");

    r = tool({"push", lab, station});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "E: 600 visits sent, 600 in the database already\n");
    EXPECT_EQ(whole_visits(), 1200);
    EXPECT_EQ(lab_bytes(lab), before);
    ::unsetenv("PGPASSFILE");
}

// The sample of a database that holds exactly one lab is the lab's, value
// for value, whatever the filters: people with several visits, a visit
// stored twice, visits from before the ids, trials or none.
TEST_F(data_push_test, norms_from_a_database_holding_one_lab_are_the_labs_norms) {
    const std::string lab = (dir_ / "lab").string();
    make_lab(lab, "Room 2, Basel", 60);
    {
        // Later visits of people 1 and 4 (other values), and visit 3 (from
        // before the ids) stored twice.
        std::string people = file_text(lab + "/people.dat");
        for (int k : {1, 4}) {
            person_record r{};
            std::memcpy(&r, people.data() + size_t(k) * sizeof r, sizeof r);
            r.month = 12;
            r.visit_no = 2;
            for (auto& s : r.rt_colour_results) s = {to_real6(0.123 + k / 1000.0), to_real6(0.456)};
            people.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        people.append(people.substr(3 * sizeof(person_record), sizeof(person_record)));
        write_file(lab + "/people.dat", people);
    }
    program_visit("lab", "Ann");
    ASSERT_EQ(tool({"push", "--init", lab, conninfo_}).code, 0);
    const std::vector<std::vector<std::string>> filters = {
        {},
        {"--gender", "F"},
        {"--age", "25-45"},
        {"--from", "2026-03-01", "--to", "2026-10-31"},
        {"--group", "grp", "--gender", "M"},
        {"--group", "other"},
    };
    std::vector<std::vector<std::string>> sets;
    for (size_t i = 0; i < filters.size(); ++i) {
        std::vector<std::string> of_lab = {"norms", lab, "--out", (dir_ / ("lab" + std::to_string(i))).string()};
        std::vector<std::string> of_db = {"norms", "--database", conninfo_, "--out",
                                          (dir_ / ("db" + std::to_string(i))).string()};
        for (const std::string& f : filters[i]) {
            of_lab.push_back(f);
            of_db.push_back(f);
        }
        of_lab.insert(of_lab.end(), {"--name", "set"});
        of_db.insert(of_db.end(), {"--name", "set"});
        const tool_result a = tool(of_lab), b = tool(of_db);
        ASSERT_EQ(a.code, 0) << a.err;
        ASSERT_EQ(b.code, 0) << b.err;
        EXPECT_EQ(b.out.substr(b.out.find(':')), a.out.substr(a.out.find(':'))) << i;
        sets.push_back(set_without_description(of_db[4]));
        EXPECT_EQ(sets.back(), set_without_description(of_lab[3])) << i;
        EXPECT_EQ(description_of(of_db[4]).find(" people of the site Room 2, Basel of the database " + db_ + " at " + host_ +
                                                " (a person per site), each by the first visit"),
                  description_of(of_db[4]).find(' '))
            << description_of(of_db[4]);
    }
    // The filters take other samples; the whole one is of 60 people and Ann.
    for (size_t i = 1; i < sets.size(); ++i) EXPECT_NE(sets[i], sets[0]) << i;
    EXPECT_NE(std::find(sets[0].begin(), sets[0].end(), "people 61"), sets[0].end());
    EXPECT_NE(std::find(sets.back().begin(), sets.back().end(), "people 0"), sets.back().end());
    // A role that may only read the four tables of docs/database.md reads the same set.
    query(admin_, "DO $$ BEGIN CREATE ROLE norms_reader LOGIN; "
                  "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    query(conninfo_, "GRANT CONNECT ON DATABASE " + db_ + " TO norms_reader; "
                     "GRANT SELECT ON pptb_schema, pptb_site, pptb_visit, pptb_record TO norms_reader");
    const std::string out = (dir_ / "reader").string();
    const tool_result r = tool({"norms", "--database", "host=" + host_ + " user=norms_reader dbname=" + db_, "--out",
                                out, "--name", "set"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(set_without_description(out), sets[0]);
}

// A set spanning two sites is the two sites' sets together: the same
// stored name at both is two people.
TEST_F(data_push_test, norms_across_two_sites_take_each_sites_people_once) {
    const std::string a = (dir_ / "a").string(), b = (dir_ / "b").string();
    make_lab(a, "A", 30);
    make_lab(b, "B", 20, 1000);
    program_visit("a", "Ann");
    program_visit("b", "Ann");
    ASSERT_EQ(tool({"push", "--init", a, conninfo_}).code, 0);
    ASSERT_EQ(tool({"push", b, conninfo_}).code, 0);
    long people[3] = {0, 0, 0};
    std::map<std::string, std::vector<double>> values[3];
    const char* names[3] = {"A", "B", ""};
    for (int i = 0; i < 3; ++i) {
        const std::string out = (dir_ / ("set" + std::to_string(i))).string();
        std::vector<std::string> args = {"norms", "--database", conninfo_, "--out", out, "--age", "20-50"};
        if (*names[i]) args.insert(args.end(), {"--site", names[i]});
        const tool_result r = tool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        values[i] = set_values(out, people[i]);
        const std::string sites = *names[i] ? std::string("site ") + names[i] : "sites A, B";
        EXPECT_NE(description_of(out).find(" people of the " + sites + " of the database " + db_), std::string::npos)
            << description_of(out);
    }
    // Site A: of the 30 visits those aged 20-50 (ages 20 + n % 40), and Ann.
    EXPECT_EQ(people[0], 31);
    EXPECT_EQ(people[2], people[0] + people[1]);
    std::map<std::string, std::vector<double>> both = values[0];
    for (const auto& [key, v] : values[1]) {
        both[key].insert(both[key].end(), v.begin(), v.end());
        std::sort(both[key].begin(), both[key].end());
    }
    EXPECT_EQ(values[2], both);
}

// Each fault is one line and a non-zero exit, and no file is left behind;
// CONNINFO (with its password) is never printed.
TEST_F(data_push_test, norms_from_a_database_that_fails_leave_no_file) {
    const std::string lab = (dir_ / "lab").string();
    make_lab(lab, "S", 10);
    const std::string out = (dir_ / "set").string();
    struct fault {
        const char* what;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const std::vector<fault> before_tables = {
        {"no server", {"--database", "host=" + (dir_ / "nowhere").string() + " dbname=x"}, 3,
         "norms from the database stopped: cannot connect to the database"},
        {"no tables", {"--database", conninfo_}, 3, "the database has no pptb tables yet"},
        {"a password", {"--database", conninfo_ + " password=secret"}, 2, "~/.pgpass"},
        {"not a CONNINFO", {"--database", "secret=x"}, 2, "not a PostgreSQL connection string"},
        {"CONNINFO as --from", {"--from", "postgresql://u:secret@h/db"}, 2, "a database is read with --database"},
        {"a lab and a database", {lab, "--database", conninfo_}, 2, "a lab directory or --database, not both"},
        {"a site of no database", {lab, "--site", "S"}, 2, "--site is for the sites of --database"},
        {"a site without a name", {"--database", conninfo_, "--site", ""}, 2, "--site wants the name of a site"},
    };
    auto check = [&](const fault& f) {
        std::vector<std::string> args = {"norms", "--out", out};
        args.insert(args.end(), f.args.begin(), f.args.end());
        const tool_result r = tool(args);
        EXPECT_EQ(r.code, f.code) << f.what << ": " << r.err;
        EXPECT_NE(r.err.find(f.message), std::string::npos) << f.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), f.code == 2 && r.err.find("Try") != std::string::npos ? 2 : 1)
            << f.what << ": " << r.err;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << f.what;
        EXPECT_FALSE(fs::exists(out)) << f.what;
        EXPECT_EQ(r.out, "") << f.what;
    };
    for (const fault& f : before_tables) check(f);
    ASSERT_EQ(tool({"push", "--init", lab, conninfo_}).code, 0);
    check({"no such site", {"--database", conninfo_, "--site", "T"}, 2, "the database has no site 'T'"});
    query(conninfo_, "UPDATE pptb_schema SET version = 99");
    check({"another version", {"--database", conninfo_}, 3,
           "the database's pptb tables are of version 99; this pptb-data writes version 1"});
    query(conninfo_, "UPDATE pptb_schema SET version = 1");
    // A set of the same name is never replaced.
    write_file(out, "mine\n");
    const tool_result r = tool({"norms", "--database", conninfo_, "--site", "S", "--out", out, "--to", "2026-01-31"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(file_text(out), "mine\n");
    fs::remove(out);
    query(conninfo_, "UPDATE pptb_record SET bytes = substring(bytes from 2) WHERE visit_key IN "
                     "(SELECT visit_key FROM pptb_visit WHERE record = 4)");
    check({"a damaged record", {"--database", conninfo_}, 3, "pptb_record of site S record 4 is not a record of 206 bytes"});
}

// Without a server: the rows as COPY takes them, and a visit whose cells
// cannot be of their columns' types refused with the cell named.
TEST(push_rows, cells_go_to_copy_escaped_and_a_cell_of_another_type_refuses_its_visit) {
    EXPECT_EQ(copy_line({"a\tb", "", "c\\d\r\ne"}), "a\\tb\t\\N\tc\\\\d\\r\\ne\n");
    std::vector<person_record> records(1);
    records[0].year = 2026;
    records[0].month = 2;
    records[0].day = 29;
    push_visit v = push_visit_of(records, 0, visit_list{}, "S");
    EXPECT_EQ(v.refused, "its date 2026-02-29 is not a date");
    records[0].day = 28;
    v = push_visit_of(records, 0, visit_list{}, "S");
    EXPECT_EQ(v.refused, "");
    EXPECT_EQ(v.key, "1:" + bytes_hash(register_bytes(records)) + "@S");
    std::vector<std::string> row = {"2026-02-28T10:00:01", "a", "g", "30", "male", "rt_colour", "1", "1", "",
                                    "63 0 0", "left", "", "2x0", "ms", "1", "1500", "1.1"};
    add_push_trial(v, row, 77);
    EXPECT_EQ(v.refused, "trials.csv byte 77: count '2x0' is not of its column's type");
    row[column_count] = "200";
    row[column_visit_start] = "2026-02-30T10:00:01";
    v.refused.clear();
    add_push_trial(v, row, 78);
    EXPECT_EQ(v.refused, "trials.csv byte 78: visit_start '2026-02-30T10:00:01' is not of its column's type");
}
