// A lab directory that other users can write, and a disk that is really
// full: names planted where the program makes a file (a hard link at a
// settings save's new file, links at the names of rescued visits), a save's
// new file swapped for people.dat just before its rename, lab files
// replaced by another user's symlinks, a tmpfs full at Table, rows of
// trials.csv torn at every byte, and the directory of a new file flushed.
// Tests that need root (another user's symlink) or a mount say so and are
// skipped without them.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "csv_reader.h"
#include "data/data_tool.h"
#include "lab/unsaved_visit.h"
#include "register/export.h"
#include "register/people_file.h"
#include "lab/trial_columns.h"
#include "register/trial_log.h"
#include "register_fixture.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "settings_support.h"
#include "shell/station.h"
#include "shell/testing_menu.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t other_user = 65534;  // nobody
// A second foreign user, for files that must belong neither to the user running the tests nor to
// other_user, who owns the lab in some of the symlink cases. It also owns the register in the
// group-writable lab test.
constexpr uid_t third_user = 65533;

// The centres of the buttons of the main menu, the TESTING menu and the
// results table.
constexpr int menu_x = 320, table_y = 420, back_x = 320, table_buttons_y = 322;

// A missing file reads as the empty string, just like an empty one, because a stream that failed
// to open yields no characters. Where the difference matters the tests ask fs::exists as well.
std::string text_of(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller's next line. Opening follows a symlink that stands at the name.
void write_text(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// Matches the start of the bare file name, not of the path. A directory that cannot be opened
// gives an empty list instead of an exception, and the result is sorted because directory order is
// unspecified.
std::vector<std::string> names_starting(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::string host_name() {
    // The array starts zero-filled and the call is given one byte less, so the text ends in a zero
    // even if a long host name is cut.
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    return host;
}

// The raw memory of the records, for comparing with the bytes of people.dat. This works because
// the file holds the records exactly as they lie in memory, one after the other with no header.
std::vector<uint8_t> as_bytes_of(const std::vector<person_record>& records) {
    const auto* p = reinterpret_cast<const uint8_t*>(records.data());
    return std::vector<uint8_t>(p, p + records.size() * sizeof(person_record));
}

// Uses lstat, so a symlink gives its own inode and not its target's. A name that is not there
// gives 0.
ino_t inode_of(const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

class lab_safety_test : public register_test {
protected:
    void SetUp() override {
        register_test::SetUp();
        // The base SetUp has to run first, because dir_ is read here. The state directory lies
        // beside the test directory, not inside it, so a visit rescued there is outside the lab.
        state_home_ = dir_.string() + "-state";  // as the fixture sets XDG_STATE_HOME
        trial_log_reset();
    }
    void TearDown() override {
        trial_log_reset();
        register_test::TearDown();
    }
    std::string state_dir() const { return state_home_ + "/pptb"; }

    // Table in the TESTING menu, then Back in the results table; `frame`
    // is the screen shortly before Back.
    int table_then_back(const person_record& visit, std::vector<uint8_t>* frame = nullptr) {
        // The clicks and the screen capture are queued before sim_run starts the menu, which then
        // meets them as simulated time passes. The result is sim_run's code: -1 when the call
        // returns normally, otherwise the exit code the program ended with.
        fresh_menu();
        current_person = visit;
        sim_click(100, menu_x, table_y);
        if (frame) sim_inspect(1500, [frame] { *frame = sim_frame(); });
        sim_click(2000, back_x, table_buttons_y);
        return sim_run([] { testing_menu(); });
    }

    std::string state_home_;
};

// ---- a hard link at a settings save's new file ----

TEST_F(lab_safety_test, a_link_planted_at_the_old_name_of_a_saves_new_file_is_never_written_through) {
    std::vector<person_record> five;
    for (const char* n : {"ANNA", "BERT", "CARL", "DORA", "EVA"}) five.push_back(stored(n));
    write_records(five);
    const bytes register_before = file_bytes(people_file);
    // Five records of 206 bytes. The check makes sure there is a full register to damage before
    // the link is planted.
    ASSERT_EQ(register_before.size(), 1030u);
    settings_support::write_file("colors.dat", settings_support::counting_bytes(36));
    // The name a save used to write into: NAME.new-HOST-PID.
    const std::string planted = "colors.dat.new-" + host_name() + "-" + std::to_string(::getpid());
    // After this the register and the planted name are one inode, so opening the planted name for
    // writing would truncate people.dat itself. The call needs both names on one file system.
    ASSERT_EQ(::link(people_file, planted.c_str()), 0);
    shade_settings[1].green[0] = 44;
    EXPECT_EQ(sim_run([] { write_settings_file("colors.dat", sizeof(shade_setting), shade_settings); }), -1);
    EXPECT_EQ(file_bytes(people_file), register_before) << "the linked register is untouched";
    EXPECT_EQ(file_bytes(planted), register_before);
    // Guards against the other way to go wrong: renaming the planted link over colors.dat would
    // leave the register's bytes intact but make both names the same file.
    EXPECT_NE(inode_of("colors.dat"), inode_of(people_file));
    EXPECT_EQ(file_bytes("colors.dat"), settings_support::settings_image(shade_settings));
}

TEST_F(lab_safety_test, another_users_file_held_at_that_name_never_becomes_the_settings_file) {
    settings_support::write_file("sound.dat", settings_support::counting_bytes(6));
    const std::string planted = "sound.dat.new-" + host_name() + "-" + std::to_string(::getpid());
    write_text(planted, "theirs");
    ::chmod(planted.c_str(), 0666);
    // Taken before the save, so that a save that wrote into the planted file and renamed it to
    // sound.dat would be caught even though the contents came out right.
    const ino_t theirs = inode_of(planted);
    rt_sound_settings[1].frequency = 700;
    EXPECT_EQ(sim_run([] { write_settings_file("sound.dat", sizeof(rt_sound_setting), rt_sound_settings); }), -1);
    EXPECT_EQ(text_of(planted), "theirs");
    EXPECT_NE(inode_of("sound.dat"), theirs) << "a descriptor kept open on it cannot rewrite sound.dat";
    EXPECT_EQ(file_bytes("sound.dat"), settings_support::settings_image(rt_sound_settings));
}

// Another user who may write the lab swaps a save's new file, just before
// its rename, for people.dat: a second name of it, or the register itself;
// and once more before the settings are written again.
TEST_F(lab_safety_test, a_saves_new_file_swapped_before_its_rename_never_makes_the_settings_file_the_register) {
    struct case_t {
        const char* what;
        bool moved;  // people.dat itself, rather than a hard link to it
        bool twice;
    };
    for (const case_t c : {case_t{"a hard link to people.dat", false, false}, case_t{"people.dat itself", true, false},
                           case_t{"a hard link, twice", false, true}}) {
        SCOPED_TRACE(c.what);
        start({});
        for (const std::string& n : names_starting(".", "colors.dat.other-")) fs::remove(n);
        write_records({stored("ANNA"), stored("BERT"), stored("CARL")});
        const bytes register_before = file_bytes(people_file);
        const ino_t register_inode = inode_of(people_file);
        settings_support::write_file("colors.dat", settings_support::counting_bytes(36));
        const bool moved = c.moved;
        const auto swap = [moved](const char* from, const char*) {
            ASSERT_EQ(::unlink(from), 0);
            ASSERT_EQ(moved ? ::rename(people_file, from) : ::link(people_file, from), 0);
        };
        const bool twice = c.twice;
        sim_before_rename([swap, twice](const char* from, const char* to) {
            swap(from, to);
            if (twice) sim_before_rename(swap);
        });
        shade_settings[1].green[0] = 44;
        EXPECT_EQ(sim_run([] { write_settings_file("colors.dat", sizeof(shade_setting), shade_settings); }), 5);

        EXPECT_NE(inode_of("colors.dat"), register_inode) << "colors.dat is no name of the register";
        const std::vector<std::string> aside = names_starting(".", "colors.dat.other-");
        ASSERT_EQ(aside.size(), c.twice ? 2u : 1u);
        for (const std::string& name : aside) {
            EXPECT_EQ(inode_of(name), register_inode) << "the file put in place is moved aside, not removed";
            EXPECT_EQ(file_bytes(name), register_before);
        }
        if (!moved) {
            EXPECT_EQ(file_bytes(people_file), register_before) << "the register is untouched";
        }
        EXPECT_TRUE(names_starting(".", "colors.dat.new-").empty());
        if (c.twice) {
            EXPECT_FALSE(fs::exists("colors.dat"));
        } else {
            EXPECT_EQ(file_bytes("colors.dat"), settings_support::settings_image(shade_settings))
                << "the settings are written again";
        }
        // The failed save's report, with what happened first.
        const std::vector<std::string>& console = sim_console_output();
        const std::string said = "colors.dat: another file was put in place of the saved one; it was moved to ";
        const std::string outcome = c.twice ? " and the save failed" : ", and colors.dat was written again";
        EXPECT_TRUE(contains(console, said + aside[0] + outcome) || contains(console, said + aside.back() + outcome))
            << ::testing::PrintToString(console);
        EXPECT_EQ(console.back(), "Runtime error 5 at colors.dat (writing settings)");
        if (moved) ::rename(aside[0].c_str(), people_file);
    }
}

// The same for a file that is made whole (the output of a merge, made in
// its staging directory): the swapped file is linked under the name instead
// of renamed, and is found; nothing is linked into the lab, the register
// swapped in keeps every byte, and the staging directory is gone.
TEST_F(lab_safety_test, a_merges_new_file_swapped_before_its_link_is_moved_aside_and_the_merge_fails) {
    write_records({stored("ANNA"), stored("BERT")});
    const bytes register_before = file_bytes(people_file);
    const std::vector<std::string> lab = names_starting(".", "");
    sim_before_rename([](const char* from, const char*) {
        ASSERT_EQ(::unlink(from), 0);
        ASSERT_EQ(::link(people_file, from), 0);
    });
    std::ostringstream out, err;
    EXPECT_EQ(merge_registers("all.dat", {people_file}, out, err), 2);
    EXPECT_FALSE(fs::exists("all.dat"));
    EXPECT_EQ(file_bytes(people_file), register_before);
    EXPECT_EQ(names_starting(".", ""), lab);
    EXPECT_NE(err.str().find("all.dat: another file was put in place of the saved one; it was moved to "),
              std::string::npos)
        << err.str();
}

TEST_F(lab_safety_test, an_operator_without_root_on_a_group_writable_lab_keeps_the_linked_register) {
    // The register belongs to another user and is writable by the lab's
    // users, so the kernel lets the operator link it.
    fs::create_directory("lab");
    ::chmod("lab", 0777);
    std::vector<person_record> five;
    for (const char* n : {"ANNA", "BERT", "CARL", "DORA", "EVA"}) five.push_back(stored(n));
    fs::current_path("lab");
    write_records(five);
    settings_support::write_file("colors.dat", settings_support::counting_bytes(36));
    ::chmod(people_file, 0666);
    ::chmod("colors.dat", 0666);
    // Only root can give files away. Without root the files stay with the user running the test,
    // and the save is still tried against the hard link.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(people_file, third_user, third_user), 0);
        ASSERT_EQ(::chown("colors.dat", third_user, third_user), 0);
    }
    fs::current_path("..");
    // The body hands its results back as lines of text, which are compared after it has run with
    // the other permissions. An early return gives a shorter list, so a failed chdir or link makes
    // the comparison fail instead of passing unnoticed.
    std::vector<std::string> findings;
    const bool ran = settings_support::run_with_permissions(
        [&] {
            std::vector<std::string> lines;
            if (::chdir("lab") != 0) return lines;
            const bytes before = file_bytes(people_file);
            const std::string planted = "colors.dat.new-" + host_name() + "-" + std::to_string(::getpid());
            if (::link(people_file, planted.c_str()) != 0) {
                lines.push_back("cannot link");
                return lines;
            }
            // Changes one value so that the saved image differs from the counting bytes already in
            // the file. Without it "colors.dat saved" would say less about the save.
            shade_settings[1].green[0] = 44;
            const int code = sim_run([] { write_settings_file("colors.dat", sizeof(shade_setting), shade_settings); });
            lines.push_back("exit " + std::to_string(code));
            lines.push_back(file_bytes(people_file) == before ? "register kept" : "register changed");
            lines.push_back(file_bytes("colors.dat") == settings_support::settings_image(shade_settings)
                                ? "colors.dat saved"
                                : "colors.dat not saved");
            return lines;
        },
        findings);
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user";
    EXPECT_EQ(findings, (std::vector<std::string>{"exit -1", "register kept", "colors.dat saved"}));
}

// ---- another user's symlinks in the lab ----

// A lab of mode 2777 owned by `dir_owner`, the private directory of the
// operator (0700) with a 22-byte file, and lab files that are links into it
// owned by `link_owner`. Needs root to give the links and the lab away.
class foreign_link_test : public lab_safety_test {
protected:
    // Returns false without root or when the lab cannot be given away. On success the working
    // directory is left inside the lab, which is why the link targets and the checks start with
    // "../private/".
    bool make_lab(uid_t dir_owner) {
        if (::geteuid() != 0) return false;
        fs::create_directory("private");
        ::chmod("private", 0700);
        write_text("private/secret", "twenty-two bytes here!");
        fs::create_directory("lab");
        ::chmod("lab", 02777);
        if (::chown("lab", dir_owner, dir_owner) != 0) return false;
        fs::current_path("lab");
        return true;
    }
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // target. A relative target is resolved from the directory that holds the link, so it need not
    // exist when the link is made.
    static bool link_as(uid_t owner, const std::string& target, const std::string& name) {
        return ::symlink(target.c_str(), name.c_str()) == 0 && ::lchown(name.c_str(), owner, owner) == 0;
    }
};

TEST_F(foreign_link_test, a_symlink_of_another_user_is_refused_for_every_lab_file_that_is_written) {
    if (!make_lab(0)) GTEST_SKIP() << "needs root to give a symlink to another user";
    ASSERT_TRUE(link_as(other_user, "../private/secret", "sound.dat"));
    ASSERT_TRUE(link_as(other_user, "../private/log", "trials.csv"));
    write_text("../private/log", "private rows\r\n");
    ASSERT_TRUE(link_as(other_user, "../private/new", "export.txt"));  // dangling

    rt_sound_settings[1].frequency = 700;
    EXPECT_EQ(sim_run([] { write_settings_file("sound.dat", sizeof(rt_sound_setting), rt_sound_settings); }), 5);
    EXPECT_EQ(text_of("../private/secret"), "twenty-two bytes here!");
    EXPECT_TRUE(contains(sim_console_output(), "sound.dat is a symlink"));

    start({});
    trial_log_visit_started();
    logged_trial t{test_id::shades, 1, 1, 2, "1 2 3", 1000, 0};
    log_choice_trial(t, 0, true, 400, 400000);
    EXPECT_EQ(text_of("../private/log"), "private rows\r\n");
    ASSERT_NE(trial_log_problem(), nullptr);
    EXPECT_NE(std::string(trial_log_problem()).find("trials.csv is a symlink"), std::string::npos)
        << trial_log_problem();

    start({});
    current_person = stored("ANNA");
    EXPECT_EQ(sim_run([] { export_results(); }), 5);
    EXPECT_FALSE(fs::exists("../private/new")) << "no file is made where the link points";
    EXPECT_TRUE(contains(sim_console_output(), "export.txt is a symlink"));

    // The station check names each file and says why.
    start({});
    station_reset();
    station_refresh();
    const std::vector<std::string> report = station_report();
    for (const char* name : {"sound.dat", "trials.csv", "export.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(contains(report, std::string(name) + ": a symlink of user 65534")) << ::testing::PrintToString(report);
    }
    EXPECT_FALSE(station_can_run_visit());
    station_reset();
}

TEST_F(foreign_link_test, a_symlink_is_followed_when_it_belongs_to_this_user_or_to_the_labs_owner) {
    struct case_t {
        uid_t dir_owner, link_owner;
        bool followed;
    };
    // The test runs as root, user 0. A link is followed if its owner is user 0 or the owner of the
    // lab: in a lab of 65534 a link of 65534 is followed and one of 65533 is refused.
    const case_t cases[] = {{0, 0, true}, {other_user, other_user, true}, {0, other_user, false},
                            {other_user, third_user, false}};
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a symlink to another user";
    for (const case_t& c : cases) {
        SCOPED_TRACE("lab of " + std::to_string(c.dir_owner) + ", link of " + std::to_string(c.link_owner));
        // make_lab leaves the working directory inside the lab, so each case steps back out before
        // the old lab and its private directory are removed.
        fs::current_path(dir_);
        std::error_code ec;
        fs::remove_all("lab", ec);
        fs::remove_all("private", ec);
        ASSERT_TRUE(make_lab(c.dir_owner));
        ASSERT_TRUE(link_as(c.link_owner, "../private/secret", "sound.dat"));
        start({});
        rt_sound_settings[1].frequency = 700;
        const int code = sim_run([] { write_settings_file("sound.dat", sizeof(rt_sound_setting), rt_sound_settings); });
        EXPECT_EQ(code, c.followed ? -1 : 5);
        // Both sides are truth values: the secret must be unchanged exactly when the link was
        // refused. In a followed case the save has overwritten it with the sound settings.
        EXPECT_EQ(text_of("../private/secret") == "twenty-two bytes here!", !c.followed);
    }
}

TEST_F(lab_safety_test, the_check_warns_of_a_lab_that_others_can_write_without_the_sticky_bit) {
    struct case_t {
        mode_t mode;
        bool warned;
    };
    // The warning is due when group or others can write and the sticky bit is not set. So 0775
    // warns for the group alone, 02777 warns because setgid is not the sticky bit, and 01777 and
    // 01775 do not warn.
    for (const case_t c : {case_t{0755, false}, case_t{0777, true}, case_t{02777, true}, case_t{01777, false},
                           case_t{0775, true}, case_t{01775, false}}) {
        SCOPED_TRACE(c.mode);
        fs::current_path(dir_);
        ::chmod(".", c.mode);
        start({});
        station_reset();
        station_refresh();
        const std::vector<std::string> report = station_report();
        EXPECT_EQ(contains(report, "without the sticky bit"), c.warned) << ::testing::PrintToString(report);
    }
    ::chmod(".", 0700);
    station_reset();
}

// ---- the names of rescued visits ----

TEST_F(lab_safety_test, links_planted_at_the_rescue_names_of_the_next_minute_lose_no_visit) {
    write_records({stored("ANNA")});
    const bytes register_before = file_bytes(people_file);
    fs::create_directory("private");
    // Every name the rescue used to try in the minute of the visit, as a
    // link to a file that is not there.
    for (int second = 0; second < 60; ++second) {
        for (int attempt = 1; attempt <= 99; ++attempt) {
            char name[64];
            // The temporary string behind c_str() lives until the end of the full expression, so
            // the pointer is still valid while snprintf reads it.
            std::snprintf(name, sizeof name, "people-unsaved-20261222-1000%02d%s.dat", second,
                          attempt > 1 ? ("-" + std::to_string(attempt)).c_str() : "");
            ASSERT_EQ(::symlink("private/victim", name), 0);
        }
    }
    // Counted from the directory, so that later exactly one more name proves that the rescue made
    // a file of its own.
    const size_t planted = names_starting(".", "people-unsaved-").size();
    person_record visit = stored("dora");
    start({});
    sim_fail_file_op(1, sim_file_error::io_error, sim_file_op::write);  // people.dat's write
    current_person = visit;
    EXPECT_EQ(sim_run([] { append_visit(); }), 101);
    EXPECT_EQ(file_bytes(people_file), register_before);
    EXPECT_FALSE(fs::exists("private/victim"));
    const std::vector<std::string> now = names_starting(".", "people-unsaved-");
    ASSERT_EQ(now.size(), planted + 1);
    std::string rescued;
    for (const std::string& n : now) {
        // The planted names are all symlinks, so the one entry that is not a link is the rescued
        // visit.
        if (!fs::is_symlink(n)) rescued = n;
    }
    ASSERT_FALSE(rescued.empty());
    EXPECT_TRUE(contains(sim_console_output(), "the visit is saved in " + rescued));
    EXPECT_EQ(file_bytes(rescued).size(), sizeof(person_record));
    // A rescued file is of use only if the program recognises its name later, so the generated
    // name goes through the same test the program offers for that.
    EXPECT_TRUE(is_unsaved_visit_name(rescued)) << rescued;
}

TEST_F(lab_safety_test, two_rescues_in_one_second_get_names_that_cannot_be_guessed) {
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        // Each round begins a new simulation, and both rescues are expected under the same time
        // stamp, 10:00:00. The random part alone keeps the names apart.
        start({});
        sim_fail_file_op(1, sim_file_error::io_error, sim_file_op::write);
        current_person = stored("dora");
        EXPECT_EQ(sim_run([] { append_visit(); }), 101);
    }
    names = names_starting(".", "people-unsaved-20261222-100000");
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& n : names) {
        // people-unsaved-YYYYMMDD-HHMMSS-XXXXXXXX.dat: eight random letters
        // and digits after the time.
        EXPECT_EQ(n.size(), std::string("people-unsaved-20261222-100000-").size() + 8 + 4) << n;
        EXPECT_TRUE(is_unsaved_visit_name(n)) << n;
    }
}

// ---- a disk that is really full at Table ----

// Shared by the tmpfs test and the read-only lab test: the visit goes to
// the state directory with the lab's path beside it, the results table is
// shown with the error in it, and both checks find the rescued visit.
void expect_rescued_outside(const std::string& lab, const std::string& state_dir, const person_record& visit,
                            std::vector<std::string>& lines) {
    // The state directory also holds a .lab file beside each rescued visit, so only names ending
    // in .dat are counted as visits.
    const std::vector<std::string> dats = [&] {
        std::vector<std::string> d;
        for (const std::string& n : names_starting(state_dir, "people-unsaved-")) {
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dat") == 0) d.push_back(n);
        }
        return d;
    }();
    // Failures are added as lines and not asserted, because one caller runs this under another
    // user's permissions. Any count but one adds a line that the expected list does not contain.
    if (dats.size() != 1) {
        lines.push_back("rescued files: " + std::to_string(dats.size()));
        return;
    }
    const std::string dat = state_dir + "/" + dats[0];
    std::string stem = dat.substr(0, dat.size() - 4);
    const std::string record = text_of(dat);
    person_record saved{};
    // A record of the wrong size is not copied, so saved stays zeroed and the size test below
    // reports it as wrong.
    if (record.size() == sizeof saved) std::memcpy(&saved, record.data(), sizeof saved);
    // The name must come back in capitals although the tests make the visit from "dora". The sound
    // results are compared byte for byte, including the time the tests set.
    lines.push_back(record.size() == sizeof saved && counted_text(saved.name) == "DORA" &&
                            std::memcmp(&saved.rt_sound_results, &visit.rt_sound_results, sizeof saved.rt_sound_results) == 0
                        ? "record whole"
                        : "record wrong");
    // The .lab file shares the stem of the .dat file and holds the lab's path followed by a line
    // feed. canonical() turns the "." of the callers into that absolute path with links resolved.
    lines.push_back(text_of(stem + ".lab") == fs::canonical(lab).string() + "\n" ? "lab named" : "lab not named");
}

TEST_F(lab_safety_test, a_lab_that_cannot_take_the_visit_sends_it_to_the_state_directory_and_still_shows_the_table) {
    // A lab the operator cannot write: people.dat read-only in a read-only
    // directory, for a user who is not root.
    fs::create_directory("lab");
    const std::vector<person_record> old = {stored("ANNA")};
    fs::current_path("lab");
    write_records(old);
    ::chmod(people_file, 0444);
    fs::current_path("..");
    ::chmod("lab", 0555);
    // Made in advance and opened to everyone, so that the user without root can create the
    // program's own directory below it.
    fs::create_directories(state_home_);
    ::chmod(state_home_.c_str(), 0777);
    const std::string state = state_dir();
    person_record visit = stored("dora");
    visit.rt_sound_results[0].left_time = to_real6(0.321);
    // The screen of the same visit in a writable lab. The read-only run is compared with it to
    // show that the results table still appears.
    std::vector<uint8_t> reference_frame;
    {
        // The same table where the visit can be stored.
        fs::create_directory("writable");
        fs::current_path("writable");
        table_then_back(visit, &reference_frame);
        fs::current_path("..");
    }
    std::vector<std::string> findings;
    const bool ran = settings_support::run_with_permissions(
        [&] {
            std::vector<std::string> lines;
            if (::chdir("lab") != 0) return lines;
            std::vector<uint8_t> frame;
            const int code = table_then_back(visit, &frame);
            lines.push_back("exit " + std::to_string(code));
            lines.push_back(file_bytes(people_file) == as_bytes_of(old) ? "register kept" : "register changed");
            bool same_table = frame.size() == reference_frame.size();
            bool message = false;
            // A frame has one byte per pixel, row after row, so i / screen_width is the row. Rows
            // above 300 must equal the reference and at least one pixel from row 340 down must
            // differ, which is the error text. Rows 300 to 339, around the buttons, are left out.
            // Frames of different size skip the loop and count as no table.
            for (size_t i = 0; same_table && i < frame.size(); ++i) {
                const size_t y = i / screen_width;
                if (y < 300) same_table = frame[i] == reference_frame[i];
                else if (y >= 340) message = message || frame[i] != reference_frame[i];
            }
            lines.push_back(same_table ? "table shown" : "table not shown");
            lines.push_back(message ? "error in the window" : "no error in the window");
            expect_rescued_outside(".", state, visit, lines);
            station_reset();
            station_refresh();
            lines.push_back(contains(station_report(), "rescued visits: 1 in " + state) ? "--check finds it"
                                                                                        : "--check misses it");
            station_reset();
            std::ostringstream out, err;
            check_lab("", out, err);
            lines.push_back(out.str().find(state) != std::string::npos ? "pptb-data check finds it"
                                                                       : "pptb-data check misses it");
            return lines;
        },
        findings);
    ::chmod("lab", 0755);
    // The lab is made writable again before this point, so that it can be deleted on the skipped
    // path too.
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user";
    EXPECT_EQ(findings, (std::vector<std::string>{"exit 5", "register kept", "table shown", "error in the window",
                                                  "record whole", "lab named", "--check finds it",
                                                  "pptb-data check finds it"}));
}

TEST_F(lab_safety_test, a_rescue_outside_the_lab_says_when_the_labs_path_could_not_be_saved_beside_it) {
    // A read-only lab sends the visit to the state directory; each file
    // operation from the store on fails in turn.
    fs::create_directory("lab");
    fs::current_path("lab");
    write_records({stored("ANNA")});
    ::chmod(people_file, 0444);
    fs::current_path("..");
    ::chmod("lab", 0555);
    fs::create_directories(state_home_);
    ::chmod(state_home_.c_str(), 0777);
    const std::string state = state_dir();
    std::vector<std::string> findings;
    const bool ran = settings_support::run_with_permissions(
        [&] {
            std::vector<std::string> lines;
            if (::chdir("lab") != 0) return lines;
            const std::string lab_line = fs::current_path().string() + "\n";
            for (long n = 1; n < 200; ++n) {
                std::error_code ec;
                fs::remove_all(state, ec);
                start({});
                person_record kept{};
                sim_fail_file_op(n, sim_file_error::io_error);
                store_visit(stored("dora"), kept);
                if (!sim_file_fault_hit()) break;
                std::vector<std::string> dats, labs;
                for (const std::string& name : names_starting(state, "people-unsaved-")) {
                    (name.size() > 4 && name.compare(name.size() - 4, 4, ".lab") == 0 ? labs : dats).push_back(name);
                }
                const std::string& report = unstored_visit.report;
                const std::string dat = dats.size() == 1 ? state + "/" + dats[0] : "";
                const std::string lab = dat.empty() ? "" : dat.substr(0, dat.size() - 4) + ".lab";
                const std::string unnamed = ", but the lab's path could not be saved in " + lab + " (error ";
                std::string outcome = "unexpected: " + report;
                if (dats.size() == 1 && labs.size() == 1 && text_of(lab) == lab_line &&
                    report.size() > dat.size() && report.compare(report.size() - dat.size(), dat.size(), dat) == 0) {
                    outcome = "visit and lab's path saved";
                } else if (dats.size() == 1 && labs.empty() && report.find(unnamed) != std::string::npos &&
                           report.find(", so it is saved outside the lab in " + dat + unnamed) != std::string::npos &&
                           unstored_visit.saved_in == dat) {
                    outcome = "visit saved, its lab's path not, said";
                } else if (dats.empty() && labs.empty() && report.find(" nor in ") != std::string::npos) {
                    outcome = "visit not saved, said";
                }
                const sim_file_op op = sim_failed_file_op();
                const char* kind = op == sim_file_op::open    ? "open"
                                   : op == sim_file_op::write ? "write"
                                   : op == sim_file_op::flush ? "flush"
                                   : op == sim_file_op::close ? "close"
                                                              : "other";
                lines.push_back(std::string(kind) + ": " + outcome);
            }
            return lines;
        },
        findings);
    ::chmod("lab", 0755);
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user";
    for (const std::string& f : findings) EXPECT_EQ(f.find("unexpected"), std::string::npos) << f;
    for (const char* kind : {"open", "write", "flush", "close"}) {
        EXPECT_TRUE(contains(findings, std::string(kind) + ": visit saved, its lab's path not, said")) << kind;
        EXPECT_TRUE(contains(findings, std::string(kind) + ": visit not saved, said")) << kind;
    }
}

TEST_F(lab_safety_test, a_tmpfs_really_full_at_table_loses_no_visit) {
    fs::create_directory("lab");
    // The mount is tried only as root, because || stops at the first true condition. One megabyte
    // fills quickly and leaves room for the register.
    if (::geteuid() != 0 || ::mount("tmpfs", "lab", "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "needs root and a tmpfs mount";
    }
    fs::current_path("lab");
    // 2,048 visits end people.dat at the end of a page of the tmpfs, so the
    // next record needs a page of its own.
    std::vector<person_record> old;
    // 2048 records of 206 bytes are 421,888 bytes, which is exactly 103 pages of 4096.
    for (int i = 0; i < 2048; ++i) old.push_back(stored(i % 2 ? "ANNA" : "BERT"));
    write_records(old);
    {
        // Fill the disk to its last byte.
        std::ofstream fill("fill", std::ios::binary);
        // Whole blocks are written until one no longer fits. The flush after each passes it on to
        // the file system, so that a full disk shows as a failed stream and ends the loop.
        const std::string block(4096, 'x');
        while (fill.write(block.data(), block.size())) fill.flush();
    }
    {
        // Single bytes in a second file use up whatever space was too small for a whole block.
        std::ofstream fill("fill2", std::ios::binary);
        while (fill.put('x')) fill.flush();
    }
    person_record visit = stored("dora");
    visit.rt_sound_results[0].left_time = to_real6(0.321);
    std::vector<uint8_t> frame;
    const int code = table_then_back(visit, &frame);
    std::vector<std::string> lines;
    lines.push_back("exit " + std::to_string(code));
    lines.push_back(file_bytes(people_file) == as_bytes_of(old) ? "register kept" : "register changed");
    bool message = false;
    // There is no reference frame here, so any pixel from row 340 down whose value is not 7 counts
    // as the message. A frame that was never captured is empty and leaves message false.
    for (size_t i = 340 * screen_width; i < frame.size(); ++i) message = message || frame[i] != 7;
    lines.push_back(message ? "error in the window" : "no error in the window");
    expect_rescued_outside(".", state_dir(), visit, lines);
    station_reset();
    station_refresh();
    lines.push_back(contains(station_report(), "rescued visits: 1 in " + state_dir()) ? "--check finds it"
                                                                                      : "--check misses it");
    station_reset();
    std::ostringstream out, err;
    check_lab("", out, err);
    lines.push_back(out.str().find(state_dir()) != std::string::npos ? "pptb-data check finds it"
                                                                     : "pptb-data check misses it");
    // A file system that is some process's working directory is busy and cannot be unmounted, so
    // the test leaves it first. The lines are compared only after the unmount, so a mismatch does
    // not leave the tmpfs in place.
    fs::current_path(dir_);
    ::umount("lab");
    EXPECT_EQ(lines, (std::vector<std::string>{"exit 101", "register kept", "error in the window", "record whole",
                                               "lab named", "--check finds it", "pptb-data check finds it"}));
}

// ---- trials.csv torn at every byte ----

TEST_F(lab_safety_test, a_row_torn_at_any_byte_leaves_every_later_row_whole) {
    logged_trial t{test_id::shades, 1, 1, 2, "1 2 3", 1000, 0};
    current_person = stored("x");
    set_counted_text(current_person.name, "Smith, \"Bo");
    trial_log_visit_started();
    log_choice_trial(t, 0, true, 400, 400000);
    const std::string first = text_of(trial_log_file);
    const size_t header = first.find("\r\n") + 2;
    const std::string row = first.substr(header);
    ASSERT_NE(row.find("\"Smith, \"\"Bo\""), std::string::npos) << row;
    // Every cut of the header and of the row.
    for (size_t cut = 1; cut <= first.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path(), ec);
        const std::string torn = first.substr(0, cut);
        write_text(trial_log_file, torn);
        start({});
        trial_log_reset();
        current_person = stored("ANNA");
        trial_log_visit_started();
        log_choice_trial(t, 1, false, 500, 500000);
        ASSERT_EQ(trial_log_problem(), nullptr);
        const std::string after = text_of(trial_log_file);
        csv rows;
        ASSERT_TRUE(test_read_csv(after, rows)) << after;
        ASSERT_GE(rows.size(), 2u);
        for (const auto& r : rows) EXPECT_EQ(r.size(), size_t(trial_column_count));
        EXPECT_EQ(rows.back()[column_name], "ANNA");
        EXPECT_EQ(rows.back()[column_count], "500");
        const bool row_whole = cut >= first.size() - 1;  // only its LF missing at most
        EXPECT_EQ(rows.size(), row_whole ? 3u : 2u);
        if (row_whole) {
            EXPECT_EQ(rows[1][column_name], "Smith, \"Bo");
        }
        // Nothing of the torn row is lost: it is in a side file.
        const std::vector<std::string> side = names_starting(".", "trials-torn-");
        if (row_whole || cut == header || cut == header - 1) {  // a whole header, or one without its LF
            EXPECT_TRUE(side.empty());
        } else {
            ASSERT_EQ(side.size(), 1u);
            const std::string kept = text_of(side[0]);
            EXPECT_EQ(kept, cut < header ? torn : torn.substr(header));
        }
        std::string joined, problem;
        std::vector<std::string> warnings;
        EXPECT_TRUE(joined_trials_text(after, {}, joined, warnings, problem)) << problem;
    }
}

// ---- the directory of a new file is flushed ----

TEST_F(lab_safety_test, a_new_export_flushes_its_directory) {
    current_person = stored("ANNA");
    // The file's flush, then the directory's: the second failing is the
    // run-time error report, and export.txt holds nothing of the block.
    sim_fail_file_op(2, sim_file_error::io_error, sim_file_op::flush);
    EXPECT_EQ(sim_run([] { export_results(); }), 101);
    EXPECT_TRUE(sim_file_fault_hit());
    EXPECT_EQ(text_of(export_file), "");
    // An export to an existing file needs only the file's own flush.
    write_text(export_file, "Name : BERT\r\n");
    start({});
    // The same fault as above, now used as a probe: with a single flush the second never comes, so
    // the export succeeds and the fault is not hit.
    sim_fail_file_op(2, sim_file_error::io_error, sim_file_op::flush);
    EXPECT_EQ(sim_run([] { export_results(); }), -1);
    EXPECT_FALSE(sim_file_fault_hit());
}

}  // namespace

namespace {

TEST_F(lab_safety_test, the_output_of_a_merge_flushes_its_directory) {
    write_records({stored("ANNA"), stored("BERT")});
    const long before = sim_file_ops(sim_file_op::flush);
    std::ostringstream out, err;
    ASSERT_EQ(merge_registers("all.dat", {people_file}, out, err), 0) << err.str();
    const long flushes = sim_file_ops(sim_file_op::flush) - before;
    EXPECT_EQ(flushes, 5) << "the new file and the staging directory, its mark and the staging directory again, "
                             "then the directory it is linked into";
    // The directory's flush failing: no output at all.
    fs::remove("all.dat");
    sim_fail_file_op(flushes, sim_file_error::io_error, sim_file_op::flush);
    EXPECT_EQ(merge_registers("all.dat", {people_file}, out, err), 2);
    EXPECT_TRUE(sim_file_fault_hit());
    EXPECT_FALSE(fs::exists("all.dat"));
}

}  // namespace

// ---- the stations' lock files ----

// The first append makes NAME.lock with read and write bits only where the
// file has write bits; a lock file of this user's that others may read more
// than write is cut back; one planted as a symlink is never used, and the
// visit is rescued instead.
TEST_F(lab_safety_test, a_lock_file_is_made_for_the_writers_only_and_never_through_a_link) {
    struct case_t {
        const char* what;
        unsigned people_mode;
        void (*prepare)();
        unsigned lock_mode;  // 0: no lock file may be made
        bool stored;
    };
    const case_t cases[] = {
        {"a register for the owner", 0644, [] {}, 0600, true},
        {"a register for the group", 0664, [] {}, 0660, true},
        {"a register for everyone", 0666, [] {}, 0666, true},
        {"a lock file others may read", 0644, [] { write_text("people.dat.lock", ""); ::chmod("people.dat.lock", 0644); },
         0600, true},
        {"a symlink planted at its name", 0644, [] { ASSERT_EQ(::symlink("elsewhere", "people.dat.lock"), 0); }, 0,
         false},
    };
    const mode_t mask = ::umask(022);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("lab");
        fs::create_directory("lab");
        fs::current_path("lab");
        write_records({stored("ANNA")});
        ::chmod(people_file, c.people_mode);
        c.prepare();
        person_record visit{};
        EXPECT_EQ(store_visit(stored("BERT"), visit), c.stored);
        struct stat st {};
        if (c.lock_mode != 0) {
            ASSERT_EQ(::lstat("people.dat.lock", &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, c.lock_mode);
        } else {
            EXPECT_FALSE(fs::exists("elsewhere")) << "nothing made through the link";
            EXPECT_NE(unstored_visit.saved_in.find("people-unsaved-"), std::string::npos);
            EXPECT_EQ(unstored_visit.error, 5);
        }
        EXPECT_EQ(fs::file_size(people_file), (c.stored ? 2 : 1) * sizeof(person_record));
        fs::current_path("..");
    }
    ::umask(mask);
}
