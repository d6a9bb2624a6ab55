// pptb-data repair: a torn last record of people.dat and a torn last row of
// trials.csv and visits.csv cut back to the whole ones, the cut bytes kept
// beside them; under the stations' lock, and never a cut without its kept
// bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <sys/wait.h>

#include "data/data_tool.h"
#include "lab/locked_append.h"
#include "register/current_person.h"
#include "register/people_file.h"
#include "lab_file_support.h"
#include "process_support.h"
#include "sim_fixture.h"

namespace {

person_record visit(const std::string& name, uint16_t day) {
    person_record r{};
    set_counted_text(r.name, name);
    set_counted_text(r.group, "GRP");
    r.age = 30;
    r.year = 2026;
    r.month = 12;
    r.day = day;
    r.visit_no = 1;
    r.shade_results[1] = {4, to_real6(0.5)};
    return r;
}

struct command_run {
    int code;
    std::string out, err;
};

command_run repair() {
    std::ostringstream out, err;
    const int code = data_tool({"repair"}, out, err);
    return {code, out.str(), err.str()};
}

// The side files of `stem` ("people", "trials", "visits") in the lab.
std::vector<std::string> torn_files(const std::string& stem) {
    const std::regex name(stem + "-torn-[0-9]{8}-[0-9]{6}-[A-Za-z0-9]{8}\\." + (stem == "people" ? "dat" : "csv"));
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        const std::string n = e.path().filename().string();
        if (n.find("-torn-") != std::string::npos) {
            EXPECT_TRUE(n.rfind(stem + "-", 0) != 0 || std::regex_match(n, name)) << n;
            if (n.rfind(stem + "-torn-", 0) == 0) found.push_back(n);
        }
    }
    return found;
}

void remove_torn_files() {
    for (const char* stem : {"people", "trials", "visits"}) {
        for (const std::string& n : torn_files(stem)) std::filesystem::remove(n);
    }
}

// What check says of people.dat.
std::string register_check() {
    std::string text;
    for (const std::string& f : register_findings("people.dat", file_text("people.dat"))) text += f + "\n";
    return text;
}

class data_repair_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        register_reset();
    }
};

}  // namespace

TEST_F(data_repair_test, every_torn_tail_of_people_dat_is_cut_back_to_its_whole_records_and_kept) {
    const std::string whole = bytes_of({visit("ANNA", 1), visit("BERT", 2)});
    const std::string third = bytes_of({visit("CARL", 3)});
    for (size_t n = 1; n < third.size(); ++n) {
        SCOPED_TRACE(std::to_string(n) + " bytes torn");
        const std::string tail = third.substr(0, n);
        write_file("people.dat", whole + tail);
        EXPECT_NE(register_check().find("; pptb-data repair LAB cuts it back, keeping the bytes"), std::string::npos);

        const command_run run = repair();
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> kept = torn_files("people");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(run.out, "people.dat: cut " + std::to_string(n) + (n == 1 ? " byte" : " bytes") +
                               " of a torn last record, kept in " + kept[0] + "; 2 whole records\n");
        EXPECT_EQ(file_text("people.dat"), whole) << "the whole records byte for byte";
        EXPECT_EQ(file_text(kept[0]), tail);
        EXPECT_EQ(register_check().find("not a whole"), std::string::npos);

        // A Table after it stores as on any whole register.
        person_record stored{};
        ASSERT_TRUE(store_visit(visit("DORA", 4), stored)) << unstored_visit.report;
        EXPECT_EQ(stored.visit_no, 1);
        EXPECT_EQ(file_text("people.dat").size(), 3 * sizeof(person_record));
        EXPECT_EQ(repair().out, ".: nothing to repair\n");
        std::filesystem::remove(kept[0]);
    }
}

TEST_F(data_repair_test, a_torn_last_row_of_the_logs_is_cut_back_to_its_whole_rows) {
    const std::string rows = "a,b\r\n1,2\r\n";
    struct case_t {
        std::string bytes;
        size_t torn;  // the bytes at the end that are cut
    };
    const case_t cases[] = {
        {rows + "3,\"x", 4},
        {rows + "3", 1},
        {"a,b", 3},                               // the header itself torn: the file is emptied
        {rows + std::string(70000, 'y'), 70000},  // longer than one look back from the end
        {rows + "3,4\r", 0},                      // whole but for its LF: stays, the next append ends it
        {rows, 0},
    };
    for (const char* log : {"trials.csv", "visits.csv"}) {
        const std::string stem = std::string(log).substr(0, 6);
        for (const case_t& c : cases) {
            SCOPED_TRACE(std::string(log) + ", " + std::to_string(c.torn) + " bytes torn of " +
                         std::to_string(c.bytes.size()));
            write_file(log, c.bytes);
            const command_run run = repair();
            EXPECT_EQ(run.code, 0);
            const std::vector<std::string> kept = torn_files(stem);
            const size_t keep = c.bytes.size() - c.torn;
            EXPECT_EQ(file_text(log), c.bytes.substr(0, keep));
            if (c.torn == 0) {
                EXPECT_EQ(run.out, ".: nothing to repair\n");
                EXPECT_TRUE(kept.empty());
            } else {
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_EQ(file_text(kept[0]), c.bytes.substr(keep));
                EXPECT_EQ(run.out, std::string(log) + ": cut " + std::to_string(c.torn) +
                                       (c.torn == 1 ? " byte" : " bytes") + " of a torn last row, kept in " +
                                       kept[0] + "; the whole rows before it stay\n");
            }
            remove_torn_files();
            std::filesystem::remove(log);
        }
    }
}

TEST_F(data_repair_test, a_lab_with_nothing_torn_is_left_as_it_is_and_bad_arguments_are_refused) {
    // An empty lab: nothing is made.
    EXPECT_EQ(repair().out, ".: nothing to repair\n");
    EXPECT_TRUE(std::filesystem::is_empty("."));

    write_file("people.dat", bytes_of({visit("ANNA", 1)}));
    write_file("trials.csv", "a,b\r\n1,2\r\n");
    write_file("visits.csv", "");
    const command_run run = repair();
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, ".: nothing to repair\n");
    EXPECT_EQ(file_text("people.dat"), bytes_of({visit("ANNA", 1)}));
    EXPECT_EQ(file_text("trials.csv"), "a,b\r\n1,2\r\n");
    EXPECT_TRUE(torn_files("people").empty() && torn_files("trials").empty() && torn_files("visits").empty());

    // The built program: its exit codes, and a lab named by its directory.
    auto program = [](const std::string& args) {
        const int status = std::system((std::string(PPTB_DATA_PROGRAM) + " " + args + " >out.txt 2>err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(program("repair"), 0);
    EXPECT_EQ(file_text("out.txt"), ".: nothing to repair\n");
    EXPECT_EQ(program("repair no-such-lab"), 2);
    write_file("trials.csv", "a,b\r\n1");
    std::filesystem::create_directory("sub");
    std::filesystem::rename("trials.csv", "sub/trials.csv");
    EXPECT_EQ(program("repair sub"), 0);
    EXPECT_EQ(file_text("sub/trials.csv"), "a,b\r\n");
    EXPECT_NE(file_text("out.txt").find("trials.csv: cut 1 byte of a torn last row, kept in trials-torn-"),
              std::string::npos);
    std::filesystem::remove_all("sub");
    std::filesystem::remove("out.txt");
    std::filesystem::remove("err.txt");

    std::ostringstream out, err;
    EXPECT_EQ(data_tool({"repair", ".", "extra"}, out, err), 2);
    EXPECT_EQ(data_tool({"repair", "no-such-lab"}, out, err), 2);
    EXPECT_NE(err.str().find("no-such-lab: cannot be read"), std::string::npos);
    EXPECT_EQ(data_tool({"repair", "."}, out, err), 0);
}

// Each file operation of repair failing in turn, with each kind of error:
// every file is repaired (cut back, its bytes in one side file) or as it
// was (and no side file of it), never cut without its kept bytes; exit 0
// only when all three are repaired.
TEST_F(data_repair_test, each_file_operation_failing_in_turn_leaves_each_file_repaired_or_as_it_was) {
    struct lab_file {
        const char* name;
        const char* stem;
        std::string whole, torn;
    };
    const lab_file files[] = {
        {"people.dat", "people", bytes_of({visit("ANNA", 1)}), bytes_of({visit("BERT", 2)}).substr(0, 100)},
        {"trials.csv", "trials", "a,b\r\n1,2\r\n", "3,"},
        {"visits.csv", "visits", "c,d\r\n", "x"},
    };
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};
    for (const sim_file_error e : errors) {
        long n = 1;
        for (; n < 200; ++n) {
            for (const lab_file& f : files) write_file(f.name, f.whole + f.torn);
            start({});  // a disk that a short write filled has room again
            sim_fail_file_op(n, e);
            const command_run run = repair();
            const bool hit = sim_file_fault_hit();
            sim_fail_file_op(0, sim_file_error::io_error);  // no fault left planned
            SCOPED_TRACE("error " + std::to_string(static_cast<int>(e)) + " at operation " + std::to_string(n) +
                         ": " + run.out + run.err);
            int repaired = 0;
            for (const lab_file& f : files) {
                const std::vector<std::string> kept = torn_files(f.stem);
                if (file_text(f.name) == f.whole) {
                    ++repaired;
                    ASSERT_EQ(kept.size(), 1u) << f.name << " cut without its kept bytes";
                    EXPECT_EQ(file_text(kept[0]), f.torn);
                } else {
                    EXPECT_EQ(file_text(f.name), f.whole + f.torn) << f.name;
                    EXPECT_TRUE(kept.empty()) << f.name;
                }
            }
            EXPECT_TRUE(run.code == 0 || run.code == 1 || run.code == 2);
            if (run.code == 0) {
                EXPECT_EQ(repaired, 3);
            }
            if (run.code == 2) {
                EXPECT_EQ(repaired, 0);
            }
            remove_torn_files();
            if (!hit) break;
        }
        EXPECT_GT(n, 10);
        EXPECT_LT(n, 200);
    }
}

// A station that holds the stations' lock on people.dat is writing its
// record: repair waits for it and never cuts what it writes; while the lock
// stays held, repair cuts nothing there.
TEST_F(data_repair_test, repair_never_cuts_under_a_station_that_holds_the_lock) {
    const std::string whole = bytes_of({visit("ANNA", 1)});
    const std::string record = bytes_of({visit("BERT", 2)});
    write_file("people.dat", whole);
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // The station: half of its record written under the lock, the rest once
    // told, then the lock let go.
    const pid_t station = process_support::spawn([&] {
        locked_append a;
        if (append_begin(a, "people.dat", 1) != 0) return 3;
        if (file_try_seek(a.file, a.size) != 0 || file_try_write(a.file, record.data(), 100) != 0) return 4;
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) return 5;
        if (file_try_write(a.file, record.data() + 100, record.size() - 100) != 0) return 6;
        return append_close(a) == 0 ? 0 : 7;
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(file_text("people.dat").size(), whole.size() + 100);

    // Held all the while: a short wait, and nothing cut.
    sim_options waits_little;
    waits_little.lock_wait_ms = 20;
    start(waits_little);
    const command_run busy = repair();
    EXPECT_EQ(busy.code, 1);
    EXPECT_EQ(busy.out, "people.dat: another station is writing it; nothing was cut. Try again.\n");
    EXPECT_EQ(file_text("people.dat").size(), whole.size() + 100);
    EXPECT_TRUE(torn_files("people").empty());

    // Let go as repair starts: repair waits for the whole record.
    start({});
    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    const command_run after = repair();
    EXPECT_EQ(process_support::wait_for(station, 10000), 0);
    EXPECT_EQ(after.code, 0);
    EXPECT_EQ(after.out, ".: nothing to repair\n");
    EXPECT_EQ(file_text("people.dat"), whole + record);
    EXPECT_TRUE(torn_files("people").empty());
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// The advice that a visit rescued from a torn register gets, followed: the
// repair, then the merge of the rescued visit, which refuses the torn register.
TEST_F(data_repair_test, a_visit_rescued_from_a_torn_register_is_merged_after_the_repair) {
    const std::string whole = bytes_of({visit("ANNA", 1), visit("BERT", 2)});
    write_file("people.dat", whole + bytes_of({visit("CARL", 3)}).substr(0, 100));
    person_record stored{};
    ASSERT_FALSE(store_visit(visit("DORA", 4), stored));
    EXPECT_EQ(unstored_visit.error, 100);
    EXPECT_TRUE(unstored_visit.torn) << "the results table names pptb-data repair first";
    const std::string rescued = unstored_visit.saved_in;
    ASSERT_FALSE(rescued.empty());

    std::ostringstream out, err;
    EXPECT_EQ(data_tool({"merge", "people-new.dat", "people.dat", rescued}, out, err), 2) << "not whole records";
    EXPECT_EQ(repair().code, 0);
    EXPECT_EQ(data_tool({"merge", "people-new.dat", "people.dat", rescued}, out, err), 0) << err.str();
    EXPECT_EQ(file_text("people-new.dat").size(), 3 * sizeof(person_record));
    EXPECT_EQ(file_text("people-new.dat").substr(0, whole.size()), whole);
}
