// Every screen that touches a file, with each of its file operations failing
// in turn (the sim's disk fails below the platform front): the run-time
// error code is the one of that operation, and the files are left whole:
// people.dat with no record lost, each settings file old or new, export.txt
// old or old plus one whole block, and a rescued visit where Table could not
// store it.
#include <filesystem>
#include <fstream>

#include "register/export.h"
#include "register/people_file.h"
#include "register/results_table.h"
#include "register_fixture.h"
#include "settings/settings_files.h"
#include "settings_support.h"
#include "shell/testing_menu.h"

namespace {

namespace fs = std::filesystem;
using settings_support::counting_bytes;
using settings_support::type_editor_keys;

const sim_file_error all_errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};

const char* op_name(sim_file_op op) {
    const char* names[] = {"any",      "open",  "read",  "write", "seek",  "stat", "truncate",
                           "flush",    "rename", "close", "lock",  "chmod", "remove"};
    return names[static_cast<int>(op)];
}

const char* error_name(sim_file_error e) {
    const char* names[] = {"disk full", "I/O error", "access denied", "short write"};
    return names[static_cast<int>(e)];
}

// The run-time error code of a failed operation.
int expected_code(sim_file_op op, sim_file_error e) {
    switch (op) {
    case sim_file_op::read:
    case sim_file_op::seek:
    case sim_file_op::stat: return 100;
    case sim_file_op::lock: return 5;
    case sim_file_op::open: return e == sim_file_error::disk_full ? 101 : e == sim_file_error::access_denied ? 5 : 100;
    default: return e == sim_file_error::access_denied ? 5 : 101;
    }
}

struct fault_case {
    long n;                // the operation that was to fail
    sim_file_error error;
    bool hit;              // false: the screen used fewer operations and ended normally
    sim_file_op op;        // the kind of operation that failed
    int code;              // exit code; -1 when the screen returned
};

// Runs `attempt` with operation 1, 2, 3, ... failing with each kind of error
// until a run uses fewer operations, and hands each outcome to `check`.
// `attempt(plan)` sets up the files and the machine, calls plan() and runs
// the screen, returning its exit code.
template <class Attempt, class Check>
void fail_each_operation(Attempt attempt, Check check, sim_file_op kind = sim_file_op::any, bool persistent = false,
                         std::vector<sim_file_error> errors = {std::begin(all_errors), std::end(all_errors)}) {
    for (const sim_file_error e : errors) {
        long n = 1;
        for (; n < 400; ++n) {
            const int code = attempt([&] { sim_fail_file_op(n, e, kind, persistent); });
            const fault_case c{n, e, sim_file_fault_hit(), sim_failed_file_op(), code};
            SCOPED_TRACE(std::string(error_name(e)) + " at operation " + std::to_string(n) + " (" +
                         (c.hit ? op_name(c.op) : "none left") + "), exit code " + std::to_string(code));
            check(c);
            if (!c.hit) break;
        }
        EXPECT_GT(n, 1) << "the screen used a file";
        EXPECT_LT(n, 400) << "the screen ended";
    }
}

void clear_directory() {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
}

// The files here whose name holds `part`.
std::vector<std::string> files_named(const std::string& part) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        if (name.find(part) != std::string::npos) found.push_back(name);
    }
    return found;
}

std::string console_last() { return sim_console_output().empty() ? "" : sim_console_output().back(); }

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

class file_faults_test : public register_test {
protected:
    void SetUp() override {
        register_test::SetUp();
        clear_directory();
    }

    // The screen up with the pointer shown, every table of the system at its
    // start state.
    static void fresh_machine() {
        sim_start({});
        register_reset();
        settings_reset();
        person_screens.record_loaded = false;
        person_screens.field_focus = 0;
        init_graphics();
        init_mouse();
        mouse_cursor(true);
    }

    static void write_settings_files() {
        uint8_t first = 1;
        for (const auto& [name, size] : settings_support::complete_sizes) {
            settings_support::write_file(name, counting_bytes(size, first));
            first = static_cast<uint8_t>(first + 40);
        }
    }
    static std::map<std::string, bytes> settings_files() {
        std::map<std::string, bytes> files;
        for (const auto& [name, size] : settings_support::complete_sizes) files[name] = file_bytes(name);
        return files;
    }

    static bytes as_bytes(const person_record& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        return bytes(p, p + sizeof r);
    }
    static bytes joined(bytes a, const bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

}  // namespace

TEST_F(file_faults_test, start_up_loading_of_the_settings) {
    write_settings_files();
    const auto files = settings_files();
    fail_each_operation(
        [&](auto plan) {
            fresh_machine();
            plan();
            return sim_run([] { load_settings(); });
        },
        [&](const fault_case& c) {
            EXPECT_EQ(settings_files(), files) << "loading changes no file";
            // When loading ends normally, every table is loaded or, when
            // its file could not be opened, left as it was.
            int skipped = 0;
            for (const auto& [name, image] : settings_support::all_images()) {
                if (image != files.at(name)) {
                    ++skipped;
                    if (c.code == -1) {
                        EXPECT_EQ(image, bytes(image.size(), 0)) << name;
                    }
                }
            }
            if (!c.hit) {
                EXPECT_EQ(c.code, -1);
                EXPECT_EQ(skipped, 0);
            } else if (c.code == -1) {
                // A file that cannot be opened is skipped, as a missing one is.
                EXPECT_TRUE(c.op == sim_file_op::open || c.op == sim_file_op::stat);
                EXPECT_EQ(skipped, 1);
            } else {
                EXPECT_EQ(c.code, expected_code(c.op, c.error));
                EXPECT_TRUE(starts_with(console_last(), "Runtime error " + std::to_string(c.code) + " at ")) << console_last();
                EXPECT_NE(console_last().find("(reading settings)"), std::string::npos) << console_last();
            }
        });
}

TEST_F(file_faults_test, start_up_loading_of_the_font_3_file) {
    fs::copy_file(PPTB_SANS_FONT_FILE, "sans.jhf");
    const bytes font = file_bytes("sans.jhf");
    fail_each_operation(
        [&](auto plan) {
            sim_start({});
            plan();
            return sim_run([] { init_graphics(); });
        },
        [&](const fault_case& c) {
            EXPECT_EQ(c.code, -1) << "a font file that cannot be read leaves font 3 drawn as font 0";
            EXPECT_TRUE(sim_console_output().empty());
            EXPECT_TRUE(sim_display_is_open());
            EXPECT_EQ(file_bytes("sans.jhf"), font);
        });
}

TEST_F(file_faults_test, each_editors_save) {
    struct editor_file {
        uint8_t number;
        const char* name;
    };
    const editor_file editors[] = {
        {1, "colors.dat"}, {2, "speed.dat"}, {3, "sounds.dat"}, {4, "color.dat"}, {5, "sound.dat"}};
    const std::string keys = "_\x1b\x1b\x1b";  // one value down, then through the three settings
    for (const auto& ed : editors) {
        SCOPED_TRACE(ed.name);
        clear_directory();
        write_settings_files();
        const auto old_files = settings_files();
        auto attempt = [&](auto plan) {
            clear_directory();
            write_settings_files();
            fresh_machine();
            type_editor_keys(1000, keys);
            plan();
            const uint8_t n = ed.number;
            return sim_run([n] { edit_settings(n); });
        };
        ASSERT_EQ(attempt([] {}), -1);
        const bytes saved = file_bytes(ed.name);
        ASSERT_NE(saved, old_files.at(ed.name)) << "the keys change the file";

        fail_each_operation(attempt, [&](const fault_case& c) {
            const bytes now = file_bytes(ed.name);
            for (const auto& [name, content] : old_files) {
                if (name != ed.name) {
                    EXPECT_EQ(file_bytes(name), content) << name;
                }
            }
            EXPECT_TRUE(files_named(".new-").empty()) << "no new file is left behind";
            if (c.code == -1 && c.hit && now != saved) {
                // The editor could not open its file and started from the
                // table in memory, which it then saved whole. (A failure
                // that loses nothing, such as closing a file only looked
                // at, leaves the new file.)
                EXPECT_TRUE(c.op == sim_file_op::open || c.op == sim_file_op::stat) << op_name(c.op);
                EXPECT_EQ(now.size(), saved.size());
                return;
            }
            EXPECT_TRUE(now == old_files.at(ed.name) || now == saved) << "old or new, never a mix";
            if (c.code == -1) {
                EXPECT_EQ(now, saved);
                return;
            }
            EXPECT_EQ(c.code, expected_code(c.op, c.error));
            EXPECT_TRUE(starts_with(console_last(), "Runtime error " + std::to_string(c.code) + " at " + ed.name))
                << console_last();
            // Only the look at the name (is it the file written?) and the
            // flush of the directory come after the rename.
            if (now == saved) {
                EXPECT_TRUE(c.op == sim_file_op::open || c.op == sim_file_op::stat || c.op == sim_file_op::flush ||
                            c.op == sim_file_op::close)
                    << op_name(c.op);
            }
        });
    }
}

TEST_F(file_faults_test, find_and_the_browser) {
    std::vector<person_record> records;
    for (int i = 1; i <= 15; ++i) records.push_back(stored("P" + std::to_string(100 + i)));
    constexpr int next_x = 255, yes_x = 360, buttons_y = 230;
    fail_each_operation(
        [&](auto plan) {
            clear_directory();
            write_records(records);
            fresh_machine();
            draw_main_menu();
            sim_click(500, next_x, buttons_y);
            sim_click(1000, yes_x, buttons_y);
            current_person = person_record{};
            plan();
            return sim_run([] { browse_persons(current_person); });
        },
        [&](const fault_case& c) {
            EXPECT_EQ(file_bytes(people_file).size(), records.size() * sizeof(person_record));
            if (!c.hit) {
                EXPECT_EQ(c.code, -1);
                EXPECT_EQ(counted_text(current_person.name), "P111") << "the first visit of page 2";
                return;
            }
            if (c.code == -1) {
                // The register could not be opened: Find.. does nothing.
                EXPECT_TRUE(c.op == sim_file_op::open || c.op == sim_file_op::stat) << op_name(c.op);
                EXPECT_EQ(counted_text(current_person.name), "");
            } else if (c.code == 0) {
                // The page reader's own stop for a register it cannot open.
                EXPECT_TRUE(c.op == sim_file_op::open || c.op == sim_file_op::stat) << op_name(c.op);
                EXPECT_EQ(console_last(), "ERROR: Crash in function loe_lehekylg (probably missing file people.dat)");
            } else {
                EXPECT_EQ(c.code, expected_code(c.op, c.error));
                EXPECT_TRUE(starts_with(console_last(), "Runtime error " + std::to_string(c.code) + " at people.dat"))
                    << console_last();
            }
        });
}

namespace {

constexpr int menu_x = 320, table_y = 420, back_x = 320, export_x = 200, table_buttons_y = 322;

class table_faults_test : public file_faults_test {
protected:
    void SetUp() override {
        file_faults_test::SetUp();
        old_ = {stored("ANNA"), stored("DORA"), stored("BERT", 2)};
        visit_ = stored("dora");
        visit_.rt_colour_results[1].left_time = to_real6(0.321);
        expected_ = visit_;
        set_counted_text(expected_.name, "DORA");
        set_counted_text(expected_.group, "G-DORA");
        expected_.visit_no = 2;
        uncounted_ = expected_;
        uncounted_.visit_no = 0;
    }

    // Table in the TESTING menu, then Back in the results table.
    template <class F>
    int table_then_back(F plan) {
        clear_directory();
        write_records(old_);
        return table_then_back_on_files(plan);
    }
    template <class F>
    int table_then_back_on_files(F plan) {
        fresh_machine();
        current_person = visit_;
        sim_click(100, menu_x, table_y);
        sim_click(2000, back_x, table_buttons_y);
        plan();
        return sim_run([] { testing_menu(); });
    }

    // people.dat holds every old record and either the visit or nothing of
    // it; then the visit is in exactly one rescued file, named by the error
    // line, unless the line says that failed too.
    void check_nothing_lost(const fault_case& c) {
        const bytes before = joined(joined(as_bytes(old_[0]), as_bytes(old_[1])), as_bytes(old_[2]));
        const bytes now = file_bytes(people_file);
        const auto rescued = files_named("people-unsaved-");
        if (c.code == -1) {
            EXPECT_EQ(now, joined(before, as_bytes(expected_)));
            EXPECT_TRUE(rescued.empty());
            return;
        }
        EXPECT_EQ(c.code, expected_code(c.op, c.error));
        const std::string head = "Runtime error " + std::to_string(c.code) + " at people.dat (append_visit)";
        if (now == joined(before, as_bytes(expected_))) {
            // Stored and flushed; only closing failed.
            EXPECT_EQ(c.op, sim_file_op::close);
            EXPECT_EQ(console_last(), head);
            EXPECT_TRUE(rescued.empty());
            return;
        }
        ASSERT_EQ(now, before) << "no partial record, no record lost";
        if (rescued.empty()) {
            EXPECT_TRUE(starts_with(console_last(), head + "; the visit could not be saved in people-unsaved-"))
                << console_last();
            return;
        }
        ASSERT_EQ(rescued.size(), 1u);
        EXPECT_TRUE(starts_with(rescued[0], "people-unsaved-20261222-1000")) << rescued[0];
        EXPECT_EQ(console_last(), head + "; the visit is saved in " + rescued[0]);
        const bytes saved = file_bytes(rescued[0]);
        EXPECT_TRUE(saved == as_bytes(expected_) || saved == as_bytes(uncounted_))
            << "the whole record, numbered when the register could be counted";
    }

    std::vector<person_record> old_;
    person_record visit_{}, expected_{}, uncounted_{};
};

}  // namespace

TEST_F(table_faults_test, tables_append_keeps_every_visit) {
    fail_each_operation([&](auto plan) { return table_then_back(plan); },
                        [&](const fault_case& c) { check_nothing_lost(c); });
}

TEST_F(table_faults_test, a_disk_that_stays_broken_fails_the_rescue_too_and_says_so) {
    for (const sim_file_op kind : {sim_file_op::write, sim_file_op::flush}) {
        SCOPED_TRACE(op_name(kind));
        fail_each_operation([&](auto plan) { return table_then_back(plan); },
                            [&](const fault_case& c) {
                                check_nothing_lost(c);
                                if (c.hit) {
                                    EXPECT_TRUE(files_named("people-unsaved-").empty());
                                }
                            },
                            kind, true, {sim_file_error::disk_full, sim_file_error::short_write});
    }
}

TEST_F(table_faults_test, a_read_only_or_damaged_register_rescues_the_visit) {
    struct case_t {
        const char* what;
        bool read_only;
        long cut;  // bytes cut off the end of the register
        int code;
    };
    const case_t cases[] = {
        {"read-only people.dat", true, 0, 5},
        {"a partial last record", false, 50, 100},
    };
    // Each case in a lab directory of its own that anybody may write to, so
    // a read-only people.dat stays read-only for the program even as root.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string lab = "lab" + std::to_string(i);
        fs::create_directory(lab);
        ::chmod(lab.c_str(), 0777);
        fs::current_path(lab);
        write_records(old_);
        fs::resize_file(people_file, fs::file_size(people_file) - static_cast<uintmax_t>(cases[i].cut));
        ::chmod(people_file, cases[i].read_only ? 0444 : 0666);
        fs::current_path("..");
    }
    std::vector<std::string> findings;
    const bool ran = settings_support::run_with_permissions(
        [&] {
            std::vector<std::string> lines;
            for (size_t i = 0; i < std::size(cases); ++i) {
                if (::chdir(("lab" + std::to_string(i)).c_str()) != 0) return lines;
                const bytes before = file_bytes(people_file);
                const int code = table_then_back_on_files([] {});
                const auto rescued = files_named("people-unsaved-");
                const bool whole = rescued.size() == 1 && file_bytes(rescued[0]) == as_bytes(uncounted_);
                lines.push_back(std::string(cases[i].what) + ": " + std::to_string(code) + ", " +
                                (file_bytes(people_file) == before ? "kept" : "changed") + ", " +
                                (whole ? "rescued" : "lost"));
                if (::chdir("..") != 0) return lines;
            }
            return lines;
        },
        findings);
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user";
    EXPECT_EQ(findings, (std::vector<std::string>{"read-only people.dat: 5, kept, rescued",
                                                  "a partial last record: 100, kept, rescued"}));
}

TEST_F(file_faults_test, export_leaves_the_old_file_or_adds_one_whole_block) {
    struct case_t {
        const char* what;
        bool exists;
        std::string before;
        std::string kept;  // what stays before the block
    };
    const case_t cases[] = {
        {"no export.txt", false, "", ""},
        {"an earlier block", true, "Name : OLD\r\n , \r\n", "Name : OLD\r\n , \r\n"},
        {"an end-of-file mark", true, "old\r\n\x1a", "old\r\n"},
    };
    for (const auto& ex : cases) {
        SCOPED_TRACE(ex.what);
        auto attempt = [&](auto plan) {
            clear_directory();
            if (ex.exists) std::ofstream(export_file, std::ios::binary) << ex.before;
            fresh_machine();
            current_person = stored("ANNA");
            sim_click(100, export_x, table_buttons_y);
            sim_click(1000, back_x, table_buttons_y);
            plan();
            return sim_run([] { results_table(); });
        };
        ASSERT_EQ(attempt([] {}), -1);
        const bytes with_block = file_bytes(export_file);
        const std::string block = std::string(with_block.begin(), with_block.end()).substr(ex.kept.size());
        ASSERT_TRUE(starts_with(block, "Name : ANNA\r\n"));

        fail_each_operation(attempt, [&](const fault_case& c) {
            const bytes now = file_bytes(export_file);
            const std::string text(now.begin(), now.end());
            if (c.code == -1) {
                EXPECT_EQ(text, ex.kept + block);
                return;
            }
            EXPECT_EQ(c.code, expected_code(c.op, c.error));
            if (c.op == sim_file_op::close && text == ex.kept + block) return;  // stored and flushed
            EXPECT_EQ(text, ex.before) << "put back as it was";
            EXPECT_TRUE(starts_with(console_last(), "Runtime error " + std::to_string(c.code) + " at export.txt"))
                << console_last();
        });
    }
}
