// Two stations on one lab directory: appends to people.dat under the lock,
// readers that never take another station's half-written record for a
// whole one, and a lock that another station keeps too long.
#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "process_support.h"
#include "register/people_file.h"
#include "register_fixture.h"

namespace {

using process_support::run_limited;
using process_support::spawn;
using process_support::wait_for;

const std::vector<std::string> names = {"ANNA", "BERT", "CARL"};

// Another station that has people.dat open, holding the write lock (or
// not), until released.
struct other_station : process_support::lock_holder {
    bool start(bool holds_lock) { return lock_holder::start(people_file, holds_lock); }
};

class stations_test : public register_test {
protected:
    static std::vector<person_record> stored_records() {
        const bytes b = file_bytes(people_file);
        std::vector<person_record> records(b.size() / sizeof(person_record));
        std::memcpy(records.data(), b.data(), records.size() * sizeof(person_record));
        return records;
    }

    // A station that stores `count` visits, going round the names; its
    // group says which station it is. Exit code 0, or the run-time error.
    static int station(const std::string& group, int count) {
        sim_start({});
        for (int i = 0; i < count; ++i) {
            current_person = person_record{};
            set_counted_text(current_person.name, names[static_cast<size_t>(i) % names.size()]);
            set_counted_text(current_person.group, group);
            current_person.age = static_cast<uint8_t>(i % 200);
            const int code = sim_run([] { append_visit(); });
            if (code != -1) return code;
        }
        return 0;
    }

    // A station that browses the register meanwhile: counts it and reads its
    // last page again and again until `total` records are there. Exit code
    // 0, 1 when a record it read was not one that a station stores, or the
    // run-time error (a half-written record read as a whole one is 100).
    static int reader(int total) {
        sim_start({});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int32_t seen = 0; seen < total && std::chrono::steady_clock::now() < deadline;) {
            int code = sim_run([&] {
                data_file f;
                if (file_open_existing(f, people_file, sizeof(person_record), file_access::read_only) != 0) return;
                seen = people_record_total(f, "reader");
                file_close(f, "reader");
            });
            if (code != -1) return code;
            person_record page[page_records_count];
            uint8_t count = 0;
            const int32_t last_page = std::max(1, (seen + page_records_count - 1) / page_records_count);
            code = sim_run([&] { read_people_page(last_page, count, page); });
            if (code != -1 && code != 0) return code;  // 0: no people.dat yet
            for (int i = 0; i < count; ++i) {
                const std::string name = counted_text(page[i].name);
                if (std::find(names.begin(), names.end(), name) == names.end() || page[i].visit_no < 1) return 1;
            }
        }
        return 0;
    }
};

}  // namespace

TEST_F(stations_test, two_stations_appending_500_visits_each_lose_and_repeat_none) {
    constexpr int each = 500;
    const pid_t first = spawn([] { return station("ONE", each); });
    const pid_t second = spawn([] { return station("TWO", each); });
    const pid_t browsing = spawn([] { return reader(2 * each); });
    EXPECT_EQ(wait_for(first, 60000), 0);
    EXPECT_EQ(wait_for(second, 60000), 0);
    EXPECT_EQ(wait_for(browsing, 60000), 0) << "the reader never sees a partial record";

    ASSERT_EQ(std::filesystem::file_size(people_file), 2u * each * sizeof(person_record));
    const auto records = stored_records();
    std::map<std::string, int> visits;                 // of each name so far
    std::map<std::string, std::vector<int>> by_group;  // ages in order, per station
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string name = counted_text(records[i].name);
        const std::string group = counted_text(records[i].group);
        ASSERT_TRUE(std::find(names.begin(), names.end(), name) != names.end()) << i;
        ASSERT_TRUE(group == "ONE" || group == "TWO") << i;
        EXPECT_EQ(records[i].visit_no, ++visits[name]) << "record " << i << " of " << name;
        by_group[group].push_back(records[i].age);
    }
    for (const char* group : {"ONE", "TWO"}) {
        const auto& ages = by_group[group];
        ASSERT_EQ(ages.size(), size_t(each)) << group;
        for (int i = 0; i < each; ++i) EXPECT_EQ(ages[size_t(i)], i % 200) << group << " visit " << i;
    }
}

TEST_F(stations_test, a_record_being_written_elsewhere_is_not_read_yet_but_damage_is) {
    // Two whole records and the first 100 bytes of a third.
    std::vector<person_record> records = {stored("ANNA"), stored("BERT"), stored("CARL")};
    write_records(records);
    std::filesystem::resize_file(people_file, 2 * sizeof(person_record) + 100);

    struct case_t {
        const char* what;
        bool writer_holds_lock;
        int code;  // of counting the records
        int32_t total;
    };
    const case_t cases[] = {
        {"another station holds the lock: its write is in progress", true, -1, 2},
        {"nobody writes: the file is damaged", false, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other_station writer;
        ASSERT_TRUE(writer.start(c.writer_holds_lock));

        start({});
        int32_t total = 0;
        const int code = sim_run([&] {
            data_file f;
            ASSERT_EQ(file_open_existing(f, people_file, sizeof(person_record), file_access::read_only), 0);
            total = people_record_total(f, "count");
            file_close(f, "count");
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(total, c.total);
        person_record page[page_records_count];
        uint8_t count = 0;
        EXPECT_EQ(sim_run([&] { read_people_page(1, count, page); }), c.code) << "the page reader alike";
        if (c.code == -1) {
            EXPECT_EQ(count, 2);
        }

        EXPECT_EQ(writer.release_it(), 0);
    }
}

TEST_F(stations_test, a_lock_kept_too_long_elsewhere_rescues_the_visit) {
    write_records({stored("ANNA")});
    const bytes before = file_bytes(people_file);
    other_station holder;
    ASSERT_TRUE(holder.start(true));

    sim_options o;
    o.lock_wait_ms = 20;  // instead of the program's 10 s
    start(o);
    current_person = stored("bert");
    const int code = sim_run([] { append_visit(); });
    EXPECT_EQ(holder.release_it(), 0);

    EXPECT_EQ(code, 5);
    EXPECT_EQ(file_bytes(people_file), before);
    // people-unsaved-20261222-100010-XXXXXXXX.dat, its letters random:
    // named at the end of the program's 10 s wait, which costs the program
    // that time (only the test's real wait is cut short).
    std::string rescued;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        const std::string n = e.path().filename().string();
        if (n.rfind("people-unsaved-20261222-100010-", 0) == 0 && n.size() == 43) rescued = n;
    }
    ASSERT_FALSE(rescued.empty());
    ASSERT_EQ(sim_console_output().size(), 1u);
    EXPECT_EQ(sim_console_output()[0],
              "Runtime error 5 at people.dat (append_visit); the visit is saved in " + rescued);
    const bytes saved = file_bytes(rescued);
    ASSERT_EQ(saved.size(), sizeof(person_record));
    person_record r;
    std::memcpy(&r, saved.data(), sizeof r);
    EXPECT_EQ(counted_text(r.name), "BERT");
    EXPECT_EQ(r.visit_no, 0) << "not counted: the register could not be read";
}

// Table with an empty name stores nothing, so another station's lock does
// not stop the program: it goes on at once, people.dat as it was and no
// visit rescued.
TEST_F(stations_test, an_empty_name_under_another_stations_lock_stores_nothing_and_goes_on) {
    write_records({stored("ANNA")});
    const bytes before = file_bytes(people_file);
    other_station holder;
    ASSERT_TRUE(holder.start(true));

    sim_options o;
    o.lock_wait_ms = 20;  // the real wait; the program's own costs its virtual time
    start(o);
    current_person = stored("");
    const uint64_t t0 = sim_now_ms();
    const int code = sim_run([] { append_visit(); });
    EXPECT_EQ(holder.release_it(), 0);

    EXPECT_EQ(code, -1) << "the program goes on";
    EXPECT_LT(sim_now_ms() - t0, 100u) << "without the register's wait";
    EXPECT_EQ(file_bytes(people_file), before);
    EXPECT_TRUE(sim_console_output().empty());
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind("people-unsaved", 0), std::string::npos);
}
