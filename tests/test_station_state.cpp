// The station state: pptb --check for each thing a station may lack, the
// Info window's two small lines, and the other options of the command line.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "pptb_version.h"
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "shell/command_line.h"
#include "shell/info_windows.h"
#include "shell/station.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"
#include "ui/mouse.h"

namespace {

// Puts a scratch lab directory and a simulated machine into a known condition, lets the program
// judge them, and compares its words and exit code with what that condition calls for. The tables
// pair a change to a healthy lab with machine options; start_in_lab applies both, in that order,
// before the command line or the Info window is run. The result is read from the simulated console
// or screen. What the program found is also kept in the global `station`, which outlives a test
// and so is reset around each one.
void write_file(const char* name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// A lab as make run leaves it: the example settings, font 3, a register of
// two visits.
void healthy_lab() {
    // The first reset keeps values left by an earlier test out of the saved files. The second
    // drops the examples from memory, so that what is found afterwards comes from the files.
    settings_reset();
    example_settings();
    save_settings();
    settings_reset();
    // copy_file throws when the target exists, so this needs a directory without a sans.jhf;
    // start_in_lab empties it first for that reason.
    std::filesystem::copy_file(PPTB_SANS_FONT_FILE, "sans.jhf");
    // A register record is 206 bytes, so these 412 bytes are reported as "whole, 2 visits".
    write_file("people.dat", std::string(2 * 206, '\0'));
}

// Fixture for tests that read or change the global `station`. It adds a reset of that state to the
// scratch directory and simulated machine of sim_test.
class station_state_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        station_reset();
    }
    void TearDown() override {
        station_reset();
        sim_test::TearDown();
    }

    // The scratch lab emptied and made healthy, then changed by `lab`, and a
    // fresh machine with `options`.
    void start_in_lab(void (*lab)(), const sim_options& options) {
        // The emptying goes by dir_, but healthy_lab and the lab functions write to relative
        // names, so the working directory must be dir_ when this is called. `lab` comes after
        // healthy_lab because it removes or overwrites files made there, and the machine starts
        // last, on the finished directory.
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry);
        healthy_lab();
        lab();
        start(options);
    }

    // pptb --check on the machine as it is: its exit code.
    static int check() {
        // sim_run hands back the exit code when the program ends itself, and -1 when the function
        // simply returns, so a check that failed to end the program would not pass for exit code
        // 0.
        const char* argv[] = {"pptb", "--check"};
        return sim_run([&] { take_command_line(2, argv); });
    }
    // Compares whole lines, so "settings speed.dat: found" is not satisfied by a line that goes on
    // with a warning.
    static bool printed(const std::string& line) {
        const auto& out = sim_console_output();
        return std::find(out.begin(), out.end(), line) != out.end();
    }
    // Joins the console's lines for the failure messages, so that a wrong verdict is shown
    // together with everything that was printed.
    static std::string output() {
        std::string all;
        for (const auto& line : sim_console_output()) all += line + "\n";
        return all;
    }
};

// One condition of the station and what the check makes of it. In these rows a line ending in FAIL
// goes with exit code 1, while warnings alone leave it 0. `lines` need not be complete: the test
// looks for each of them and separately counts all that was printed.
struct check_case {
    const char* what;
    void (*lab)();          // changes to the healthy lab
    sim_options options;
    int exit_code;
    std::vector<std::string> lines;  // printed among the others
};

// Lets a table row name only the options that differ from the defaults. It takes a plain function
// pointer, so the lambdas passed to it cannot capture anything.
sim_options with(void (*change)(sim_options&)) {
    sim_options o;
    change(o);
    return o;
}

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<check_case>& check_cases() {
    static const std::vector<check_case> cases = {
        {"healthy", [] {}, {}, 0,
         {"display: sim, 640x480, picture 640x480 at 1x, whole pixels",
          "frames: shown at once, counts from just before each hand-off (PPTB_VSYNC=on: on the refresh)",
          "keys: timed when the program takes them in (the display gives no time stamps)",
          "sound: sim, speaker, buffer 256 samples at 44100 Hz (5.8 ms)", "trigger: /dev/parport0, ok",
          "real-time: not allowed (join group pptb: adduser USER pptb, then log in again), off - warning",
          "settings colors.dat: found", "settings speed.dat: found", "register people.dat: whole, 2 visits",
          "font 3 sans.jhf: found", "result: the station can run a visit"}},
        {"settings file missing", [] { std::filesystem::remove("speed.dat"); }, {}, 1,
         {"settings speed.dat: missing, its test's settings are all zero - FAIL",
          "result: a visit would store wrong or no data"}},
        {"no lab", [] {
             // sans.jhf stays, so the directory is not empty; without the settings files it is
             // still no lab, and the check adds its line of advice.
             for (const char* name : {"colors.dat", "color.dat", "sounds.dat", "sound.dat", "speed.dat", "people.dat"})
                 std::filesystem::remove(name);
         }, {}, 1, {"lab: no settings file here: pptb --new-lab . makes this directory a lab",
                    "result: a visit would store wrong or no data"}},
        {"settings all zero", [] { write_file("colors.dat", std::string(36, '\0')); }, {}, 1,
         {"settings colors.dat: all zero - FAIL"}},
        {"settings file too short", [] { write_file("color.dat", "\x01\x02\x03\x04\x05"); }, {}, 1,
         {"settings color.dat: size wrong (5 bytes, should be 9 bytes) - FAIL"}},
        {"settings file too long", [] { write_file("sound.dat", std::string("\x10\x02\x20\x03\x30\x04\x40\x05", 8)); },
         {}, 0, {"settings sound.dat: size wrong (8 bytes, should be 6 bytes), the rest is ignored - warning"}},
        {"register damaged", [] { write_file("people.dat", std::string(300, 'x')); }, {}, 1,
         {"register people.dat: damaged: 300 bytes, not whole records of 206 bytes; pptb-data repair cuts it back - FAIL"}},
        {"register not a file", [] {
             // The file has to go first: a directory cannot be made under a name that a file still
             // holds.
             std::filesystem::remove("people.dat");
             std::filesystem::create_directory("people.dat");
         }, {}, 1, {"register people.dat: damaged: not a file that can be read - FAIL"}},
        {"register read-only", [] {}, with([](sim_options& o) { o.write_protected = {"people.dat"}; }), 1,
         {"register people.dat: read-only, no visit can be stored - FAIL"}},
        {"register absent", [] { std::filesystem::remove("people.dat"); }, {}, 0,
         {"register people.dat: absent, made at the first stored visit"}},
        {"no display", [] {}, with([](sim_options& o) { o.display = false; }), 1,
         {"display: none, no screen could be opened - FAIL", "keys: none"}},
        {"keys by the server's stamps", [] {}, with([](sim_options& o) { o.key_stamps = true; }), 0,
         {"keys: timed by the display server's time stamps, its clock checked within 1 ms of the program's"}},
        {"the server's clock off", [] {}, with([](sim_options& o) {
             // 2500 us is more than the 1 ms that the row above accepts, so the stamps are not
             // used and the keys are timed by the program itself, with a warning.
             o.key_stamps = true;
             o.server_clock_off_us = 2500;
         }), 0, {"keys: timed when the program takes them in, the display server's clock is 2.0 ms ahead of the program's - warning"}},
        {"a sound server named", [] {}, with([](sim_options& o) { o.sound_server = "PipeWire 0.3.65"; }), 0,
         {"sound: sim, speaker, server PipeWire 0.3.65, buffer 256 samples at 44100 Hz (5.8 ms)"}},
        {"no sound device", [] {}, with([](sim_options& o) { o.sound = false; }), 0,
         {"sound: none, tones are silent - warning", "result: the station can run a visit"}},
        {"the sound output asked for cannot be opened", [] {}, with([](sim_options& o) {
             // The reason given by the sound output takes its place in the line after "none: ",
             // and the visit can still be run, only without tones.
             o.sound = false;
             o.sound_problem = "hw:7: cannot be opened: No such file or directory";
         }), 0, {"sound: none: hw:7: cannot be opened: No such file or directory, tones are silent - warning"}},
        {"a sound output that does not time its tones", [] {}, with([](sim_options& o) {
             // 4637 us is printed as 4.6 ms, rounded to one decimal. The next row leaves the delay
             // unset and so expects "an unknown time later" in place of a number.
             o.sound_timed = false;
             o.sound_late_us = 4637;
         }), 0,
         {"sound: sim, speaker, buffer 256 samples at 44100 Hz (5.8 ms), tone RTs not timed: each counts from SDL's "
          "call for the tone, heard 4.6 ms later (measured by the sound server), so every tone RT is that much too "
          "long (PPTB_SOUND unset or alsa:DEVICE times them) - warning",
          "result: the station can run a visit"}},
        {"... and nothing measured how late", [] {}, with([](sim_options& o) { o.sound_timed = false; }), 0,
         {"sound: sim, speaker, buffer 256 samples at 44100 Hz (5.8 ms), tone RTs not timed: each counts from SDL's "
          "call for the tone, heard an unknown time later, so every tone RT is that much too long (PPTB_SOUND unset "
          "or alsa:DEVICE times them) - warning"}},
        {"no printer port", [] {}, with([](sim_options& o) { o.port = false; }), 0,
         {"trigger: /dev/parport0 missing (modprobe parport_pc ppdev), no trigger is sent - warning"}},
        {"printer port without access", [] {}, with([](sim_options& o) {
             // Both are needed: `port` false alone is reported as a missing device, and
             // `port_denied` turns that into a lack of access, with other advice.
             o.port = false;
             o.port_denied = true;
         }), 0, {"trigger: /dev/parport0, no access (join group lp), no trigger is sent - warning"}},
        // The check does not raise the priority: it says what start-up takes.
        {"real-time allowed", [] {}, with([](sim_options& o) { o.realtime_allowed = true; }), 0,
         {"real-time: allowed, taken at start-up with the memory locked"}},
        {"real-time allowed, locked memory limited", [] {}, with([](sim_options& o) {
             // The priority and the memory lock are separate: a limit on locked memory does not
             // keep the priority from being taken, it only adds a warning.
             o.realtime_allowed = true;
             o.memory_lockable = false;
         }), 0, {"real-time: allowed, taken at start-up, memory not locked (locked memory is limited) - warning"}},
        {"real-time allowed, PPTB_REALTIME=off", [] {}, with([](sim_options& o) {
             // The station allows the priority but the variable turns it off, so the line names
             // the variable instead of advising to join the group.
             o.realtime_allowed = true;
             o.realtime_turned_off = true;
         }), 0, {"real-time: allowed, off by PPTB_REALTIME=off - warning"}},
        {"real-time on", [] {}, with([](sim_options& o) { o.realtime_allowed = o.realtime_on = true; }), 0,
         {"real-time: on, memory locked"}},
        {"real-time on, memory not locked", [] {}, with([](sim_options& o) {
             // realtime_on stands for a machine where the priority is already taken, so the line
             // says "on" and not "taken at start-up".
             o.realtime_allowed = o.realtime_on = true;
             o.memory_lockable = false;
         }), 0, {"real-time: on, memory not locked - warning"}},
        {"trial log a directory", [] { std::filesystem::create_directory("trials.csv"); }, {}, 1,
         {"trial log: trials.csv not writable - FAIL", "result: a visit would store wrong or no data"}},
        {"trial log read-only", [] {}, with([](sim_options& o) { o.write_protected = {"trials.csv"}; }), 1,
         {"trial log: trials.csv not writable - FAIL"}},
        {"font 3 missing", [] { std::filesystem::remove("sans.jhf"); }, {}, 0,
         {"font 3 sans.jhf: missing, test instructions fall back to the 8x8 font - warning"}},
        {"font 3 only installed", [] {
             // The font is moved from the lab into a directory that data_dirs names, and the line
             // must say where it was found. The next start_in_lab removes "share" again.
             std::filesystem::remove("sans.jhf");
             std::filesystem::create_directory("share");
             std::filesystem::copy_file(PPTB_SANS_FONT_FILE, "share/sans.jhf");
         }, with([](sim_options& o) { o.data_dirs = {"share"}; }), 0, {"font 3 sans.jhf: found in share"}},
        {"large screen", [] {}, with([](sim_options& o) {
             // The picture grows by whole steps: 1080 / 480 is 2.25 and 1920 / 640 is 3, so the
             // largest whole factor that fits both ways is 2, which gives 1280x960.
             o.screen_width = 1920;
             o.screen_height = 1080;
         }), 0, {"display: sim, 1920x1080, picture 1280x960 at 2x, whole pixels"}},
        {"filled screen", [] {}, with([](sim_options& o) {
             // With fit the factor is the full 2.25, so 640x480 becomes 1440x1080. It is not a
             // whole number, hence the warning about uneven pixels.
             o.screen_width = 1920;
             o.screen_height = 1080;
             o.scale_fit = true;
         }), 0, {"display: sim, 1920x1080, picture 1440x1080 (PPTB_SCALE=fit), uneven pixels - warning"}},
        {"frames on the refresh", [] {}, with([](sim_options& o) {
             // 1000000 / 6944 is 144.009, printed as 144.0 Hz.
             o.on_refresh = true;
             o.refresh_interval_us = 6944;
         }), 0, {"frames: on the refresh (PPTB_VSYNC=on), 144.0 Hz measured, counts from the flips the display reports"}},
    };
    return cases;
}

}  // namespace

// Runs every row on a lab and machine of its own, so the rows do not depend on their order.
TEST_F(station_state_test, check_reports_each_part_and_exits_by_whether_a_visit_can_be_stored) {
    for (const auto& c : check_cases()) {
        SCOPED_TRACE(c.what);
        start_in_lab(c.lab, c.options);
        // A refresh keeps a failed trial log, so without this reset such a row would make the rows
        // after it fail too.
        station_reset();
        EXPECT_EQ(check(), c.exit_code) << output();
        for (const auto& line : c.lines) EXPECT_TRUE(printed(line)) << "missing \"" << line << "\" in\n" << output();
        // One line per part: the heading, display, frames, keys, sound,
        // trigger, priority, five settings files, register, font 3, the
        // verdict; and the trial log when it fails, the advice when the
        // directory is no lab.
        const bool no_lab = std::string(c.what) == "no lab";
        // The heading, six lines on the machine, five settings files, the register, the font and
        // the verdict make 15. Each of the two flags adds one, so the row without a lab prints 16.
        // The trial log's flag is read after the check, which is what sets it in the rows where
        // trials.csv cannot be written.
        EXPECT_EQ(sim_console_output().size(), 15u + station.trial_log_failed + no_lab) << output();
        // The check looks at the screen without opening it.
        EXPECT_EQ(sim_display_opens(), 0);
    }
}

// The lab's directory is printed as the bytes of its name, letters outside
// code page 437 and other scripts included.
TEST_F(station_state_test, check_names_the_lab_by_the_utf8_bytes_of_its_path) {
    // The three characters take two, three and three bytes in UTF-8, so a path that was converted
    // or cut by characters on its way to the console would differ from lab.string().
    const std::filesystem::path lab = dir_ / "Lab-\xc5\xa1\xe2\x82\xac\xe6\x97\xa5";  // Lab-š€日
    std::filesystem::create_directory(lab);
    std::filesystem::current_path(lab);
    // The exit code does not matter here: the new directory is empty, and only the heading is
    // looked at.
    check();
    // Done before the assertions, because a failing ASSERT leaves the test at once and the working
    // directory would stay inside the lab.
    std::filesystem::current_path(dir_);
    ASSERT_FALSE(sim_console_output().empty());
    EXPECT_EQ(sim_console_output()[0],
              std::string("pptb ") + PPTB_VERSION + ", station check of the lab " + lab.string());
}

// Files that cannot be read are what the start-up finds: no settings, and
// no register that could be trusted; the check itself goes on to its end.
TEST_F(station_state_test, a_failing_disk_ends_the_check_with_its_verdict) {
    healthy_lab();
    // Set up only after healthy_lab has written its files. They are whole on the disk, yet a file
    // that cannot be read is reported as missing, the same as one that is not there.
    sim_fail_file_op(1, sim_file_error::io_error, sim_file_op::read, true);
    EXPECT_EQ(check(), 1) << output();
    EXPECT_TRUE(printed("settings colors.dat: missing, its test's settings are all zero - FAIL")) << output();
    EXPECT_TRUE(printed("result: a visit would store wrong or no data")) << output();
    // No sixteenth line: the advice to make the directory a lab is left out, since the settings
    // files exist and only reading them fails.
    EXPECT_EQ(sim_console_output().size(), 15u) << output();
}

TEST_F(station_state_test, a_failed_trial_log_fails_the_check_and_is_kept_by_a_refresh) {
    healthy_lab();
    // Set by hand, as a failure earlier in the run would leave it. Nothing is wrong with
    // trials.csv itself, so the FAIL line can only come from the kept state, not from a new look
    // at the file.
    station.trial_log_failed = true;
    station.trial_log_problem = "trials.csv not writable";
    EXPECT_EQ(check(), 1) << output();
    EXPECT_TRUE(printed("trial log: trials.csv not writable - FAIL")) << output();
    EXPECT_TRUE(station.trial_log_failed);
}

TEST_F(station_state_test, without_arguments_the_program_is_not_held_up) {
    const char* argv[] = {"pptb"};
    // -1 means that take_command_line returned and the program may go on; any exit code would mean
    // it had ended.
    EXPECT_EQ(sim_run([&] { take_command_line(1, argv); }), -1);
    EXPECT_TRUE(sim_console_output().empty());
}

// Requests for information end with 0 and command lines that are not understood with 2, which
// keeps them apart from the 1 of a failed check. An argument after --check is refused, not
// ignored.
TEST_F(station_state_test, version_help_and_unknown_options) {
    struct option_case {
        std::vector<const char*> argv;
        int exit_code;
        std::string first_line;
    };
    const option_case cases[] = {
        {{"pptb", "--version"}, 0, std::string("pptb ") + PPTB_VERSION},
        {{"pptb", "--help"}, 0, "usage: pptb [OPTION]"},
        {{"pptb", "-h"}, 0, "usage: pptb [OPTION]"},
        {{"pptb", "--chek"}, 2, "pptb: unknown option --chek"},
        {{"pptb", "check"}, 2, "pptb: unknown option check"},
        {{"pptb", "--check", "lab"}, 2, "pptb: --check takes no argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        start({});
        // Unlike the argv of main, these arrays have no null pointer at their end, so
        // take_command_line must go by the count alone.
        EXPECT_EQ(sim_run([&] { take_command_line(static_cast<int>(c.argv.size()), c.argv.data()); }), c.exit_code);
        ASSERT_FALSE(sim_console_output().empty());
        EXPECT_EQ(sim_console_output()[0], c.first_line);
        EXPECT_EQ(sim_display_opens(), 0);
    }
    // The console still holds the output of the last row, the refused "--check lab", so this also
    // shows that the usage text follows the error message.
    EXPECT_TRUE(printed("  --check    prints what this station can do for a visit and ends: exit code"));
}

// Every variable the program takes from its environment is in --help and
// in the manual page: the program's own (PPTB_*, found in its sources) and
// those it takes from the session.
TEST_F(station_state_test, help_and_the_manual_page_name_every_environment_variable) {
    // These two lack the PPTB_ prefix, so the search of the sources below cannot find them and
    // they are entered by hand.
    std::set<std::string> names = {"SDL_AUDIODRIVER", "XDG_STATE_HOME"};
    // The raw string needs the delimiter "re" because the pattern itself contains a parenthesis
    // followed by a quote, which would end a plain one. Only a getenv call with the name written
    // out as a literal is matched.
    const std::regex read_name(R"re(getenv\("(PPTB_[A-Z_]+)"\))re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PPTB_SOURCE_DIR "/src")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Group 1 is the name without the call around it, and the set keeps a variable that is
        // read in several places only once. The iterator refers into `text`, which therefore has
        // to outlive the loop.
        for (std::sregex_iterator m(text.begin(), text.end(), read_name), end; m != end; ++m) names.insert((*m)[1]);
    }
    // Guards the search itself: if the pattern stopped matching, the loop below would test just
    // the two names entered by hand and pass.
    EXPECT_TRUE(names.count("PPTB_REALTIME") && names.count("PPTB_VSYNC") && names.count("PPTB_SCALE"));
    start({});
    const char* argv[] = {"pptb", "--help"};
    EXPECT_EQ(sim_run([&] { take_command_line(2, argv); }), 0);
    std::ifstream in(PPTB_SOURCE_DIR "/packaging/pptb.1.in");
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without such a section find gives npos and substr throws, which fails the test.
    const std::string environment = page.substr(page.find(".SH ENVIRONMENT"));
    for (const std::string& name : names) {
        bool in_help = false;
        // A match must stand at the start of a line, after an indent of two spaces; a mention of
        // the name in another variable's text does not count.
        for (const auto& line : sim_console_output()) in_help = in_help || line.rfind("  " + name, 0) == 0;
        EXPECT_TRUE(in_help) << name << " is not in --help:\n" << output();
        // The search for the next heading starts at 1 and cuts the text there, so a name found in
        // a later section does not count. If this is the last section, find gives npos and substr
        // keeps all of it. The newline after the name keeps a longer name from matching.
        EXPECT_NE(environment.substr(0, environment.find("\n.SH ", 1)).find(".B " + name + "\n"), std::string::npos)
            << name << " is not in the manual page's ENVIRONMENT";
    }
}

// docs/lab.md's example of the check has today's lines, in today's order,
// and those that do not depend on the station word for word.
TEST_F(station_state_test, the_example_check_of_the_lab_checklist_is_what_the_check_prints) {
    std::ifstream in(PPTB_SOURCE_DIR "/docs/lab.md");
    std::vector<std::string> example;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // The command itself is not part of the example: its line only opens the block, and the
        // closing fence ends it before being stored.
        if (line.rfind("$ cd ~/pptb-lab && pptb --check", 0) == 0) inside = true;
        else if (inside && line.rfind("```", 0) == 0) break;
        else if (inside) example.push_back(line);
    }
    // The real-time line is among those compared word for word, so the machine must be one that
    // allows the priority, as the example shows.
    start_in_lab([] {}, with([](sim_options& o) { o.realtime_allowed = true; }));
    EXPECT_EQ(check(), 0);
    const std::vector<std::string>& printed_lines = sim_console_output();
    // Cuts at the first space, colon or comma: "settings colors.dat: found" gives "settings" and
    // "real-time: allowed" gives "real-time". A line with none of them is kept whole.
    auto first_word = [](const std::string& line) { return line.substr(0, line.find_first_of(" :,")); };
    // Has to stop the test on a difference, because the loop uses one index for both lists.
    ASSERT_EQ(example.size(), printed_lines.size()) << output();
    for (size_t i = 0; i < example.size(); ++i) {
        EXPECT_EQ(first_word(example[i]), first_word(printed_lines[i])) << example[i];
        const std::string word = first_word(example[i]);
        // The first line holds the version and the lab's path, and the words listed here begin
        // lines that vary with the equipment, the register or the font's place. For them the order
        // is enough; the frames, trigger, real-time, settings and result lines must be equal.
        const bool of_the_station = i == 0 || word == "display" || word == "keys" || word == "sound" || word == "register" || word == "font";
        if (!of_the_station) {
            EXPECT_EQ(example[i], printed_lines[i]);
        }
    }
}

// ---- the Info window ----

namespace {
// One condition of the station and the two lines the Info window must show for it, as they come
// out when cut to the window's width.
struct info_case {
    const char* what;
    void (*lab)();
    sim_options options;
    std::string line_1, line_2;
};

const std::string version = std::string("pptb ") + PPTB_VERSION;

const std::vector<info_case>& info_cases() {
    // Without real-time priority the line says how to get it, before what is
    // well.
    static const std::vector<info_case> cases = {
        {"healthy", [] {}, {}, version + " - sound ok - trigger: parport0",
         "real-time off - adduser USER pptb"},
        {"a sound output that does not time its tones", [] {}, with([](sim_options& o) {
             // The measured delay makes the sound part longer, and the trigger, which is well, is
             // dropped from the line; the next row has no number to show and keeps it.
             o.sound_timed = false;
             o.sound_late_us = 4637;
         }), version + " - sound untimed (+4.6 ms)",
         "real-time off - adduser USER pptb"},
        {"... and nothing measured how late", [] {}, with([](sim_options& o) { o.sound_timed = false; }),
         version + " - sound untimed - trigger: parport0", "real-time off - adduser USER pptb"},
        {"a sound server named", [] {}, with([](sim_options& o) { o.sound_server = "PipeWire 0.3.65"; }),
         version + " - PipeWire ok - trigger: parport0", "real-time off - adduser USER pptb"},
        {"... PulseAudio", [] {}, with([](sim_options& o) { o.sound_server = "PulseAudio 16.1"; }),
         version + " - PulseAudio ok - trigger: parport0", "real-time off - adduser USER pptb"},
        {"real-time on", [] {}, with([](sim_options& o) { o.realtime_allowed = o.realtime_on = true; }),
         version + " - sound ok - trigger: parport0", "settings 5 of 5 - register ok - real-time on"},
        {"real-time on, memory not locked", [] {}, with([](sim_options& o) {
             // The warning about the memory takes the place of "settings 5 of 5 - register ok"
             // from the row above.
             o.realtime_allowed = o.realtime_on = true;
             o.memory_lockable = false;
         }), version + " - sound ok - trigger: parport0", "real-time on, memory not locked"},
        {"real-time allowed, PPTB_REALTIME=off", [] {}, with([](sim_options& o) {
             o.realtime_allowed = true;
             o.realtime_turned_off = true;
         }), version + " - sound ok - trigger: parport0", "real-time off (PPTB_REALTIME=off)"},
        {"frames on the refresh", [] {}, with([](sim_options& o) { o.on_refresh = true; }),
         version + " - vsync 60.0 Hz - sound ok", "real-time off - adduser USER pptb"},
        {"no sound, no port", [] {}, with([](sim_options& o) {
             o.sound = false;
             o.port = false;
         }), version + " - no sound - no trigger",
         "real-time off - adduser USER pptb"},
        // Where all does not fit, what is well gives way to what is not.
        {"one settings file missing", [] { std::filesystem::remove("speed.dat"); }, {},
         version + " - sound ok - trigger: parport0", "settings: speed.dat missing - real-time off"},
        {"register read-only", [] {}, with([](sim_options& o) { o.write_protected = {"people.dat"}; }),
         version + " - sound ok - trigger: parport0", "register: read-only - real-time off"},
        {"register damaged, font 3 missing", [] {
             // 7 bytes are not a whole record of 206, so the register counts as damaged. With the
             // font missing as well, these two fill the line and the real-time advice gives way.
             write_file("people.dat", std::string(7, 'x'));
             std::filesystem::remove("sans.jhf");
         }, {}, version + " - sound ok - trigger: parport0",
         "register: damaged - font 3 missing"},
        {"uneven pixels, no access to the port", [] {}, with([](sim_options& o) {
             // Two problems from different parts share the first line, and "sound ok" is left out
             // for them.
             o.screen_width = 1920;
             o.screen_height = 1080;
             o.scale_fit = true;
             o.port = false;
             o.port_denied = true;
         }), version + " - uneven pixels - no trigger",
         "real-time off - adduser USER pptb"},
        // Too much to say in full: the problems stay, in short.
        {"an empty lab", [] {
             // An absent register is no problem, so it is not mentioned; the five missing settings
             // files shrink to a count instead of being named.
             for (const char* name : {"colors.dat", "color.dat", "sounds.dat", "sound.dat", "speed.dat", "people.dat"})
                 std::filesystem::remove(name);
         }, with([](sim_options& o) { o.sound = false; }),
         version + " - sound: none, tones are silent", "settings 0 of 5 - real-time off"},
    };
    return cases;
}
}  // namespace

// Checks each row twice: the text that the two functions return, and the pixels of the window,
// which are compared with the same text drawn by the test itself.
TEST_F(station_state_test, the_info_window_shows_version_and_station_in_its_small_lines) {
    for (const auto& c : info_cases()) {
        SCOPED_TRACE(c.what);
        start_in_lab(c.lab, c.options);
        init_graphics();
        init_mouse();
        set_fill_style(solid_fill, 7);
        bar(0, 0, 639, 479);
        std::vector<uint8_t> shown;
        // Both events are set before show_info is called, because it returns only when the window
        // is closed: the picture is taken at 300 ms while it is open, and Enter closes it at 400
        // ms.
        sim_inspect(300, [&] { shown = sim_frame(); });
        sim_at(400, sim_key(13));
        show_info();

        // The limit of 254 is in pixels, so how much fits depends on the text style in force; it
        // is set here as the window's small lines use it.
        set_text_style(small_font, 0, 0);
        EXPECT_EQ(station_info_line_1(254), c.line_1);
        EXPECT_EQ(station_info_line_2(254), c.line_2);
        // The window as drawn holds exactly those lines at their places,
        // inside its frame.
        std::vector<uint8_t> want(shown);
        // A fresh machine draws nothing but the strip with the two lines. `want` began as a copy
        // of the window, so after the strip is copied in, a difference can only lie within x 191
        // to 449 and y 210 to 229.
        start(c.options);
        init_graphics();
        set_fill_style(solid_fill, 15);
        bar(191, 210, 449, 229);
        set_color(0);
        set_text_style(small_font, 0, 0);
        // Both lines are centred on x = 320, the middle of 191 and 449.
        set_text_justify(center_text, center_text);
        out_text_xy(320, 215, c.line_1);
        out_text_xy(320, 225, c.line_2);
        for (int y = 210; y <= 229; ++y)
            for (int x = 191; x <= 449; ++x) want[y * 640 + x] = sim_pixel(x, y);
        int differing = 0, first = -1;
        // The count is raised at every difference, but the position is noted only while it was
        // still 0, so the message names the first one. Index 134720 would be x 320, y 210.
        for (size_t i = 0; i < want.size(); ++i)
            if (shown[i] != want[i] && differing++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(differing, 0) << "first at (" << first % 640 << ", " << first / 640 << ")";
        int widest = 0;
        for (const auto& line : {c.line_1, c.line_2}) widest = std::max(widest, text_width(line));
        // A line of 254 pixels reaches 127 to each side of 320 and so stays inside the strip from
        // 191 to 449.
        EXPECT_LE(widest, 254);
    }
}
