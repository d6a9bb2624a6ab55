// pptb --new-lab DIR: the example settings written into a lab without
// replacing anything that is there.
#include <filesystem>
#include <map>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "shell/command_line.h"
#include "shell/new_lab.h"
#include "sim_fixture.h"

namespace {
namespace fs = std::filesystem;

// lab-name.txt is not in this list, so a complete lab holds six entries, not five.
const std::vector<std::string> settings_names = {"colors.dat", "color.dat", "sounds.dat", "sound.dat", "speed.dat"};

// Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an empty
// string, so a missing settings file shows up as a difference from its reference text.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class new_lab_test : public sim_test {
protected:
    // The five files as the program's own settings writer makes them.
    void SetUp() override {
        sim_test::SetUp();
        fs::create_directory("reference");
        // save_settings takes no path and writes into the current directory. The test steps into a
        // directory of its own for it and must step back before the relative paths below are used.
        fs::current_path("reference");
        settings_reset();
        example_settings();
        save_settings();
        fs::current_path("..");
        // The example values are dropped from memory again, so that a test which loads settings
        // later does not find them left over from this preparation.
        settings_reset();
        for (const std::string& name : settings_names) reference[name] = file_text("reference/" + name);
    }

    int run_new_lab(const std::string& dir) {
        // new_lab reports on the process's own output streams, not on the simulated console, so
        // both are captured here. Each call overwrites out and err; check them before running
        // again.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = new_lab(dir);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return code;
    }

    // A line of `pptb --help`.
    static bool printed_in_help(const std::string& line) {
        // This starts a fresh simulation so that the console holds the help text alone. Whatever
        // the caller had set up in the simulation before is gone afterwards.
        sim_start({});
        const char* argv[] = {"pptb", "--help"};
        sim_run([&] { take_command_line(2, argv); });
        for (const std::string& l : sim_console_output())
            if (l == line) return true;
        return false;
    }

    std::map<std::string, std::string> reference;
    std::string out, err;
};
}  // namespace

TEST_F(new_lab_test, a_new_or_empty_directory_gets_the_five_example_files_as_the_editors_write_them) {
    for (const std::string dir : {"lab", "empty/", "spaced name"}) {
        // Only this directory exists beforehand, so it is the one case in which no "made the
        // directory" line may appear. Its trailing slash also checks that the lab is named "empty"
        // and not an empty string.
        if (dir == "empty/") fs::create_directory("empty");
        ASSERT_EQ(run_new_lab(dir), 0) << dir << err;
        EXPECT_EQ(err, "") << dir;
        EXPECT_EQ(out.find("made the directory") != std::string::npos, dir != "empty/") << out;
        for (const std::string& name : settings_names) {
            EXPECT_EQ(file_text(fs::path(dir) / name), reference[name]) << dir << " " << name;
            EXPECT_NE(out.find("wrote " + (fs::path(dir) / name).string()), std::string::npos) << out;
        }
        // And the lab's name, the directory's, offered to edit.
        const std::string name = dir == "empty/" ? "empty" : dir;
        EXPECT_EQ(file_text(fs::path(dir) / "lab-name.txt"), name + "\n") << dir;
        EXPECT_NE(out.find("lab-name.txt: the lab's name on its report pages; edit it to name the lab"),
                  std::string::npos) << out;
        // Five settings files and lab-name.txt make six; a seventh entry would be a working file
        // left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6) << dir;
    }
    // The program reads them back as the example settings.
    fs::current_path("lab");
    // load_settings reads from the current directory, hence the change into the lab just before.
    load_settings();
    EXPECT_EQ(shade_settings[2].green[1], 44);
    EXPECT_EQ(pitch_settings[3].frequency[3], 540);
    EXPECT_EQ(speed_settings[1].step_delay[3], 22);
    EXPECT_EQ(rt_sound_settings[3].frequency, 2000);
}

TEST_F(new_lab_test, files_that_are_there_are_kept_byte_for_byte_and_only_the_missing_ones_written) {
    fs::create_directory("lab");
    write_file("lab/colors.dat", "edited by the lab");
    // An empty file still counts as being there and must not be filled.
    write_file("lab/speed.dat", "");
    write_file("lab/people.dat", std::string(206, 'p'));
    write_file("lab/lab-name.txt", "Sports lab North\n");
    ASSERT_EQ(run_new_lab("lab"), 0) << err;
    EXPECT_EQ(file_text("lab/lab-name.txt"), "Sports lab North\n");
    EXPECT_EQ(file_text("lab/colors.dat"), "edited by the lab");
    EXPECT_EQ(file_text("lab/speed.dat"), "");
    EXPECT_EQ(file_text("lab/people.dat"), std::string(206, 'p'));
    EXPECT_NE(out.find("kept lab/colors.dat"), std::string::npos) << out;
    EXPECT_NE(out.find("kept lab/speed.dat"), std::string::npos) << out;
    for (const char* name : {"color.dat", "sounds.dat", "sound.dat"}) {
        EXPECT_EQ(file_text(fs::path("lab") / name), reference[name]) << name;
    }
    // Again: everything is kept.
    ASSERT_EQ(run_new_lab("lab"), 0);
    // The files written by the first run are now kept like the ones edited by hand, so nothing at
    // all is reported as written.
    EXPECT_EQ(out.find("wrote"), std::string::npos) << out;
}

TEST_F(new_lab_test, a_name_that_is_not_what_a_lab_needs_fails_and_is_left_as_it_is) {
    // Each case builds one obstacle with make, then expects message somewhere in the error output.
    // A failure with one file must not stop the others, and written names those.
    struct case_t {
        const char* what;
        void (*make)();
        const char* message;
        std::vector<std::string> written;  // files that are written all the same
    };
    const std::vector<case_t> cases = {
        {"the lab is a file", [] { write_file("lab", "a file"); }, "is there and is not a directory", {}},
        {"its parent is a file", [] { write_file("parent", "a file"); }, "parent is there and is not a directory", {}},
        {"a settings name is a directory",
         [] {
             fs::create_directories("lab/sounds.dat");
         },
         "lab/sounds.dat is there and is not a file", {"colors.dat", "color.dat", "sound.dat", "speed.dat"}},
        {"a settings name is a link to nowhere",
         [] {
             fs::create_directory("lab");
             fs::create_symlink("../nowhere.dat", "lab/speed.dat");
         },
         "lab/speed.dat is there and is not a file", {"colors.dat", "color.dat", "sounds.dat", "sound.dat"}},
    };
    for (const case_t& c : cases) {
        // Clearing the lab lets each case begin from nothing, whether the last one left a file or
        // a directory. The file "parent" stays, for the check at the end.
        fs::remove_all("lab");
        c.make();
        // The path is chosen by the text of the case, so changing that text in the table means
        // changing it here too.
        const std::string dir = std::string(c.what) == "its parent is a file" ? "parent/lab" : "lab";
        EXPECT_EQ(run_new_lab(dir), 1) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        for (const std::string& name : c.written) EXPECT_EQ(file_text(fs::path(dir) / name), reference[name]) << c.what;
        if (fs::is_regular_file("lab")) {
            EXPECT_EQ(file_text("lab"), "a file");
        }
    }
    // The link in the last case points here from inside the lab. A check that follows links would
    // take speed.dat as missing, and writing it would create this file.
    EXPECT_FALSE(fs::exists("nowhere.dat"));
    EXPECT_EQ(file_text("parent"), "a file");
}

// The man page says it creates the directory: with its missing parents.
TEST_F(new_lab_test, missing_parents_are_made_outermost_first) {
    fs::create_directory("labs");
    ASSERT_EQ(run_new_lab("labs/2027/station a//"), 0) << err;
    // The newline in the searched text matters: without it the line for labs/2027 would match as
    // well. The directory labs was already there and must not be reported.
    EXPECT_EQ(out.find("made the directory labs\n"), std::string::npos) << out;
    const size_t year = out.find("made the directory labs/2027\n");
    const size_t station = out.find("made the directory labs/2027/station a\n");
    EXPECT_NE(year, std::string::npos) << out;
    EXPECT_NE(station, std::string::npos) << out;
    EXPECT_LT(year, station);
    for (const std::string& name : settings_names)
        EXPECT_EQ(file_text(fs::path("labs/2027/station a") / name), reference[name]) << name;
}

TEST_F(new_lab_test, a_full_disk_leaves_no_file_cut_short) {
    sim_options options;
    options.disk_free_bytes = 40;  // colors.dat (36 bytes), then 4 bytes of color.dat
    start(options);
    EXPECT_EQ(run_new_lab("lab"), 1);
    EXPECT_EQ(file_text("lab/colors.dat"), reference["colors.dat"]);
    for (const char* name : {"color.dat", "sounds.dat", "sound.dat", "speed.dat"}) {
        // color.dat got four bytes before the disk was full, so the part already written has to be
        // removed again.
        EXPECT_FALSE(fs::exists(fs::path("lab") / name)) << name;
    }
    EXPECT_NE(err.find("cannot write lab/color.dat: disk write error"), std::string::npos) << err;
    // With room again, the missing ones are written and the first is kept.
    start({});
    // start renews the simulation but leaves the files on disk, so this run completes the lab of
    // the failed one.
    EXPECT_EQ(run_new_lab("lab"), 0);
    for (const std::string& name : settings_names) EXPECT_EQ(file_text(fs::path("lab") / name), reference[name]) << name;
}

TEST_F(new_lab_test, the_command_line_makes_a_lab_with_one_directory_name_and_ends) {
    struct case_t {
        std::vector<const char*> argv;
        int exit_code;
        std::string first_line;  // on the console
    };
    // The order counts: the first "lab" case creates the directory, the next finds it complete and
    // still succeeds, and the last needs lab/speed.dat to exist as a file standing in the path.
    const std::vector<case_t> cases = {
        {{"pptb", "--new-lab"}, 2, "pptb: --new-lab takes the name of one directory"},
        {{"pptb", "--new-lab", "a", "b"}, 2, "pptb: --new-lab takes the name of one directory"},
        {{"pptb", "--new-lab", ""}, 2, ""},
        {{"pptb", "--new-lab", "lab"}, 0, ""},
        {{"pptb", "--new-lab", "lab"}, 0, ""},
        {{"pptb", "--new-lab", "lab/speed.dat/lab"}, 1, ""},  // a parent is a file
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.argv.size() > 2 ? c.argv[2] : "(no directory)");
        start({});
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = sim_run([&] { take_command_line(static_cast<int>(c.argv.size()), c.argv.data()); });
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exit_code);
        EXPECT_EQ(sim_console_output().empty() ? "" : sim_console_output()[0], c.first_line);
        EXPECT_EQ(sim_display_opens(), 0);
    }
    for (const std::string& name : settings_names) EXPECT_EQ(file_text(fs::path("lab") / name), reference[name]);
    // This comes last because printed_in_help starts the simulation anew.
    EXPECT_TRUE(printed_in_help("  --new-lab DIR"));
}

TEST_F(new_lab_test, each_file_operation_failing_in_turn_leaves_every_settings_file_whole_or_absent) {
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};
    for (const sim_file_error e : errors) {
        long n = 1;
        // Each pass makes the n-th file operation fail. Once n exceeds the number of operations in
        // a run, the fault is not hit and the loop ends; 200 is only a stop against running on
        // forever.
        for (; n < 200; ++n) {
            fs::remove_all("lab");
            start({});
            sim_fail_file_op(n, e);
            const int code = run_new_lab("lab");
            // The answer is taken before the second start below, which begins a new simulation.
            const bool hit = sim_file_fault_hit();
            SCOPED_TRACE("error " + std::to_string(static_cast<int>(e)) + " at operation " + std::to_string(n));
            for (const std::string& name : settings_names) {
                const fs::path path = fs::path("lab") / name;
                if (fs::exists(path)) {
                    EXPECT_EQ(file_text(path), reference[name]) << name;
                }
            }
            EXPECT_EQ(code, hit ? 1 : 0) << err;
            if (fs::exists("lab")) {  // not made when making the directory failed
                EXPECT_LE(std::distance(fs::directory_iterator("lab"), fs::directory_iterator()), 6)
                    << "a file left over";
            }
            // Run again without the fault: the lab is complete.
            start({});
            EXPECT_EQ(run_new_lab("lab"), 0) << err;
            for (const std::string& name : settings_names) EXPECT_EQ(file_text(fs::path("lab") / name), reference[name]);
            EXPECT_EQ(file_text("lab/lab-name.txt"), "lab\n");
            // The break stands after the checks, so the pass without a fault is checked too.
            if (!hit) break;
        }
        // Ending at n = 6 or later means that at least five different operations were made to
        // fail. The next check shows that the loop ended by its break and not by its limit.
        EXPECT_GT(n, 5);
        EXPECT_LT(n, 200);
    }
}
