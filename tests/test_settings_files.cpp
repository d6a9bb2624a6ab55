// The settings files: loading at start-up, the reading and writing
// procedures and their failures.
#include <cstdio>

#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "settings_support.h"

using namespace settings_support;

namespace {

// Calls the loading and writing procedures directly and compares the files with byte images of the
// tables, elements 1 to 3. sim_run shows how a call ended: -1 after a normal return, otherwise the
// run-time error number, with the message on the console. The tables are globals that outlive a
// test, so SetUp clears them once the base class has done its part. Tests clear them again before
// a reload, so that loaded values cannot be confused with leftovers.
class settings_files_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        settings_reset();
    }
};

// Starting point for expectations: an image of the full size for each file, so a case lists just
// the tables that change.
std::map<std::string, bytes> zero_images() {
    std::map<std::string, bytes> z;
    for (const auto& [name, size] : complete_sizes) z[name] = bytes(size, 0);
    return z;
}

}  // namespace

TEST(settings_tables, stimulus_colours_are_entries_3_11_10_14) {
    EXPECT_EQ(stimulus_colours[1], 3);
    EXPECT_EQ(stimulus_colours[2], 11);
    EXPECT_EQ(stimulus_colours[3], 10);
    EXPECT_EQ(stimulus_colours[4], 14);
}

TEST_F(settings_files_test, loading_takes_what_each_file_holds_up_to_three_records) {
    struct load_case {
        const char* what;
        std::map<std::string, bytes> files;
        std::map<std::string, bytes> expected;  // elements 1..3; tables not named stay 0
    };
    const bytes four_tones = counting_bytes(32);
    // The sound.dat bytes E8 03 are 1000, low byte first: 3 * 256 + 232. A sounds.dat record has 8
    // bytes, so 32 bytes hold four records and the last is ignored. A speed.dat record has 11
    // bytes, so one record fills setting 1 and the other 22 bytes of the table stay 0.
    const std::vector<load_case> cases = {
        {"no files", {}, {}},
        {"empty files",
         {{"colors.dat", {}}, {"color.dat", {}}, {"sounds.dat", {}}, {"sound.dat", {}}, {"speed.dat", {}}},
         {}},
        {"2-byte sound.dat sets only the first tone", {{"sound.dat", {0xE8, 0x03}}},
         {{"sound.dat", {0xE8, 0x03, 0, 0, 0, 0}}}},
        {"32-byte sounds.dat gives its first three records", {{"sounds.dat", four_tones}},
         {{"sounds.dat", bytes(four_tones.begin(), four_tones.begin() + 24)}}},
        {"one speed.dat record", {{"speed.dat", counting_bytes(11)}},
         {{"speed.dat", [] { bytes b = counting_bytes(11); b.resize(33); return b; }()}}},
        {"all five complete",
         {{"colors.dat", counting_bytes(36, 10)},
          {"color.dat", counting_bytes(9, 50)},
          {"sounds.dat", counting_bytes(24, 70)},
          {"sound.dat", counting_bytes(6, 100)},
          {"speed.dat", counting_bytes(33, 120)}},
         {{"colors.dat", counting_bytes(36, 10)},
          {"color.dat", counting_bytes(9, 50)},
          {"sounds.dat", counting_bytes(24, 70)},
          {"sound.dat", counting_bytes(6, 100)},
          {"speed.dat", counting_bytes(33, 120)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before would otherwise be loaded too, so every name is removed first.
        for (const auto& [name, size] : complete_sizes) std::remove(name.c_str());
        for (const auto& [name, content] : c.files) write_file(name, content);
        settings_reset();
        EXPECT_EQ(sim_run([] { load_settings(); }), -1);
        auto expected = zero_images();
        for (const auto& [name, image] : c.expected) expected[name] = image;
        EXPECT_EQ(all_images(), expected);
        EXPECT_TRUE(sim_console_output().empty());
    }
}

TEST_F(settings_files_test, a_speed_record_loads_colour_then_four_little_endian_delays) {
    // Three colour bytes and four 2-byte delays make the 11-byte record; 0A 00 is 10.
    write_file("speed.dat", {0x10, 0x20, 0x30, 0x05, 0x00, 0x0A, 0x00, 0x0F, 0x00, 0x3F, 0x00});
    load_settings();
    const speed_setting& s = speed_settings[1];
    EXPECT_EQ(s.red, 16);
    EXPECT_EQ(s.green, 32);
    EXPECT_EQ(s.blue, 48);
    EXPECT_EQ(s.step_delay[0], 5);
    EXPECT_EQ(s.step_delay[1], 10);
    EXPECT_EQ(s.step_delay[2], 15);
    EXPECT_EQ(s.step_delay[3], 63);
}

TEST_F(settings_files_test, a_partial_record_is_stored_then_stops_the_loading_with_error_100) {
    // Two records of 12 bytes and one byte of the third.
    const bytes colours = counting_bytes(25, 1);
    write_file("colors.dat", colours);
    write_file("color.dat", counting_bytes(9));  // read after colors.dat: never reached
    EXPECT_EQ(sim_run([] { load_settings(); }), 100);
    bytes expected(colours);
    // resize adds zeros, as the rest of the table was cleared and gets nothing from the file.
    expected.resize(36);  // the 25th byte is red[1] of setting 3
    EXPECT_EQ(settings_image(shade_settings), expected);
    EXPECT_EQ(settings_image(rt_colour_settings), bytes(9, 0));
    ASSERT_EQ(sim_console_output().size(), 1u);
    EXPECT_EQ(sim_console_output()[0].rfind("Runtime error 100", 0), 0u) << sim_console_output()[0];
}

TEST_F(settings_files_test, writing_then_reloading_gives_the_same_tables_in_complete_files) {
    // Overwrites the records from element 1 on with bytes 7 apart. A different first value for
    // each table makes a mix-up of two files visible.
    auto fill = [](auto& table, uint8_t first) {
        auto* p = reinterpret_cast<uint8_t*>(&table[1]);
        for (size_t i = 0; i < settings_count * sizeof(table[1]); ++i) p[i] = static_cast<uint8_t>(first + 7 * i);
    };
    fill(shade_settings, 1);
    fill(rt_colour_settings, 2);
    fill(pitch_settings, 3);
    fill(rt_sound_settings, 4);
    fill(speed_settings, 5);
    // Taken before the writing, so it also serves to check the reload after the tables are
    // cleared.
    const auto written = all_images();
    EXPECT_EQ(sim_run([] {
                  write_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
                  write_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
                  write_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
                  write_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
                  write_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings);
              }),
              -1);
    for (const auto& [name, size] : complete_sizes) {
        EXPECT_EQ(file_bytes(name), written.at(name)) << name;
        EXPECT_EQ(file_bytes(name).size(), size) << name;
    }
    settings_reset();
    load_settings();
    EXPECT_EQ(all_images(), written);
}

TEST_F(settings_files_test, writing_cuts_a_longer_file_to_three_records) {
    write_file("sounds.dat", counting_bytes(32));
    pitch_settings[2].frequency[3] = 4000;
    write_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
    bytes expected(24, 0);
    // Setting 2 starts at byte 8 and its fourth tone 6 bytes later; 4000 is stored as 160, 15,
    // since 15 * 256 + 160 = 4000. The fourth old record is gone.
    expected[8 + 6] = 4000 & 0xff;
    expected[8 + 7] = 4000 >> 8;
    EXPECT_EQ(file_bytes("sounds.dat"), expected);
}

TEST_F(settings_files_test, a_full_disk_stops_the_writing_with_error_101) {
    sim_options o;
    // Less than the 33 bytes of the three speed records, so the file cannot be completed.
    o.disk_free_bytes = 20;
    start(o);
    EXPECT_EQ(sim_run([] { write_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings); }), 101);
    ASSERT_FALSE(sim_console_output().empty());
    EXPECT_EQ(sim_console_output().back().rfind("Runtime error 101", 0), 0u);
}

TEST_F(settings_files_test, a_write_protected_file_is_loaded_but_cannot_be_rewritten) {
    const bytes speed = counting_bytes(33, 1);
    write_file("speed.dat", speed);
    ASSERT_EQ(::chmod("speed.dat", 0444), 0);
    std::vector<std::string> findings;
    const bool ran = run_with_permissions(
        [&] {
            // Loading comes first and fills the table with the file's own bytes, so the write
            // offers the same content, and the comparison at the end looks for a file that was cut
            // short.
            const int load_code = sim_run([] { load_settings(); });
            const bool loaded = settings_image(speed_settings) == speed;
            const int write_code =
                sim_run([] { write_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings); });
            const auto& console = sim_console_output();
            return std::vector<std::string>{std::to_string(load_code), loaded ? "loaded" : "not loaded",
                                            std::to_string(write_code), console.empty() ? "" : console.back()};
        },
        findings);
    ::chmod("speed.dat", 0644);
    // The write permission is back by now, so leaving here keeps the file writable for later
    // tests.
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user, so nothing is write-protected";
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_EQ(findings[0], "-1");
    EXPECT_EQ(findings[1], "loaded");
    EXPECT_EQ(findings[2], std::to_string(io_access_denied));
    EXPECT_EQ(findings[3].rfind("Runtime error 5", 0), 0u) << findings[3];
    EXPECT_EQ(file_bytes("speed.dat"), speed);
}
