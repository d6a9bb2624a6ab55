// What every settings editor leaves in its file and its table: the values
// kept in range, the selection rules of each editor, complete files that
// reload to the same table, and the run-time error report when the file
// cannot be rewritten.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "settings/settings_files.h"
#include "settings_support.h"

using namespace settings_support;

namespace {

// Runs the settings editors with typed keys against files on disk and compares the file and the
// table left behind with expected bytes. The editors table drives the loops, so one test body
// covers all five. The keys are queued before run_editor, which returns once they have ended the
// editor. File and table images have the same layout, so one expected byte string serves for both.
struct editor_file {
    uint8_t number;  // in edit_settings
    const char* name;
};
const editor_file editors[] = {
    {1, "colors.dat"}, {2, "speed.dat"}, {3, "sounds.dat"}, {4, "color.dat"}, {5, "sound.dat"}};

const char* file_of(uint8_t editor) {
    for (const auto& e : editors) {
        if (e.number == editor) return e.name;
    }
    return "";
}

class editor_files_test : public editor_test {};

// Each Esc goes on to the next of the three settings, and the third leaves the editor.
const std::string esc3 = "\x1b\x1b\x1b";

}  // namespace

TEST_F(editor_files_test, esc_three_times_keeps_what_was_loaded_in_a_complete_file) {
    const int record_counts[] = {-1, 0, 1, 3, 4};  // -1: no file
    for (const auto& e : editors) {
        for (int records : record_counts) {
            SCOPED_TRACE(std::string(e.name) + ", records: " + std::to_string(records));
            restart();
            std::remove(e.name);
            const size_t complete = complete_sizes.at(e.name);
            // A third of the complete size is one record: 12 of the 36 bytes of colors.dat. Four
            // records make an overlong file, and a missing file counts as size 0 because it should
            // end like an empty one.
            const size_t size = records < 0 ? 0 : size_t(records) * complete / 3;
            if (records >= 0) write_file(e.name, counting_bytes(size, 3));
            type_editor_keys(100, esc3);
            ASSERT_EQ(run_editor(e.number), -1);
            // What the file lacked becomes zero and what it had beyond three records is dropped:
            // one colors.dat record leaves 12 counted bytes and 24 zeros.
            bytes expected = counting_bytes(std::min(size, complete), 3);
            expected.resize(complete, 0);
            EXPECT_EQ(file_bytes(e.name), expected);
            EXPECT_EQ(all_images().at(e.name), expected);
            // Clearing the tables first makes the next comparison depend on the file alone.
            settings_reset();
            load_settings();
            EXPECT_EQ(all_images().at(e.name), expected);
            EXPECT_TRUE(sim_console_output().empty());
            EXPECT_EQ(tone_frequency_hz(), 0u);
            EXPECT_TRUE(mouse_pointer_visible());
        }
    }
}

TEST_F(editor_files_test, an_editor_starts_from_its_file_not_from_the_table_in_memory) {
    for (const auto& e : editors) {
        SCOPED_TRACE(e.name);
        restart();
        std::remove(e.name);
        // Element 0 is left alone because settings count from 1. With the file removed, a 9 in the
        // result could only come from memory.
        std::memset(&shade_settings[1], 9, sizeof shade_settings - sizeof shade_settings[0]);
        std::memset(&rt_colour_settings[1], 9, sizeof rt_colour_settings - sizeof rt_colour_settings[0]);
        std::memset(&pitch_settings[1], 9, sizeof pitch_settings - sizeof pitch_settings[0]);
        std::memset(&rt_sound_settings[1], 9, sizeof rt_sound_settings - sizeof rt_sound_settings[0]);
        std::memset(&speed_settings[1], 9, sizeof speed_settings - sizeof speed_settings[0]);
        type_editor_keys(100, esc3);
        ASSERT_EQ(run_editor(e.number), -1);
        EXPECT_EQ(file_bytes(e.name), bytes(complete_sizes.at(e.name), 0));
        EXPECT_EQ(all_images().at(e.name), bytes(complete_sizes.at(e.name), 0));
    }
}

TEST_F(editor_files_test, keys_change_the_values_in_steps_within_their_ranges) {
    // before and after edit the global tables only to make byte images of them; lambdas without
    // captures convert to these plain function pointers.
    struct key_case {
        const char* what;
        uint8_t editor;
        void (*before)();  // the file as the editor finds it
        std::string keys;  // see type_editor_keys
        void (*after)();   // applied to `before`: the file as the editor leaves it
    };
    // In the keys ^ and _ are Up and Down, < and > are Left and Right, g and b pick a colour
    // component and s the delay. A literal is split after \x1b where a b follows, since b is a hex
    // digit and would join the escape.
    const key_case cases[] = {
        // Ranges.
        {"shade: Up at 63 and Down at 0 change nothing", 1,
         [] { shade_settings[1].red[0] = 63; }, "^g_" + esc3, [] {}},
        {"shade: levels move by one", 1, [] { shade_settings[2].blue[0] = 10; },
         "\x1b" "b^^_^" "\x1b\x1b", [] { shade_settings[2].blue[0] = 12; }},
        {"reaction colour: Up at 63 and Down at 0 change nothing", 4,
         [] { rt_colour_settings[1].blue = 63; }, "b^g_" + esc3, [] {}},
        {"speed: Up at 63 and Down at 0 change nothing, colour and delay", 2,
         [] {
             // Both limits are tried on a colour and a delay: ^ on red at 63, _ on green at 0,
             // then ^ on the first delay at 63 and _ on the second at 0.
             speed_settings[1].red = 63;
             speed_settings[1].step_delay[0] = 63;
         },
         "^g_s^>_" + esc3, [] {}},
        {"pitch: Up at 4000 and Down at 0 change nothing", 3,
         [] { pitch_settings[1].frequency[0] = 4000; }, "^>_" + esc3, [] {}},
        {"reaction tone: Up at 4000 and Down at 0 change nothing", 5,
         [] { rt_sound_settings[1].frequency = 4000; }, "^\x1b_\x1b\x1b", [] {}},
        {"reaction tone: one hertz a key", 5, [] { rt_sound_settings[3].frequency = 1000; },
         "\x1b\x1b" "_^^^" "\x1b", [] { rt_sound_settings[3].frequency = 1002; }},
        // Selection.
        {"shade: Right on shade 4 and Left on shade 1 change nothing", 1, [] {},
         ">>>>^<<<<^^" + esc3, [] {
             // The fourth > stays on shade 4, so ^ lands there; after four < the two ^ land on
             // shade 1. Wrapping round would have put all three on shade 1.
             shade_settings[1].red[3] = 1;
             shade_settings[1].red[0] = 2;
         }},
        {"shade: H, P, K and M act like the arrows", 1, [] {}, "MMHHPKH" + esc3, [] {
             // MM reaches shade 3, HH and P leave its red at 1, then K steps back to shade 2 and H
             // raises that red to 1.
             shade_settings[1].red[2] = 1;
             shade_settings[1].red[1] = 1;
         }},
        {"shade: the component stays chosen, the shade starts again at 1", 1, [] {},
         ">g^\x1b^\x1b^\x1b", [] {
             shade_settings[1].green[1] = 1;
             shade_settings[2].green[0] = 1;
             shade_settings[3].green[0] = 1;
         }},
        {"reaction colour: every setting starts with red; Left and Right do nothing", 4, [] {},
         "g^\x1b^<>^\x1b\x1b", [] {
             rt_colour_settings[1].green = 1;
             rt_colour_settings[2].red = 2;
         }},
        {"speed: every setting starts with red and speed 1", 2, [] {},
         ">s^\x1b^\x1b\x1b", [] {
             // The > moves to speed 2 while red is still chosen, and s then picks that speed's
             // delay. After Esc a plain ^ reaches red of setting 2.
             speed_settings[1].step_delay[1] = 1;
             speed_settings[2].red = 1;
         }},
        {"speed: Right on speed 4 and Left on speed 1 change nothing", 2, [] {},
         "s>>>>^<<<<^^b^" + esc3, [] {
             speed_settings[1].step_delay[3] = 1;
             speed_settings[1].step_delay[0] = 2;
             speed_settings[1].blue = 1;
         }},
        {"pitch: Right on tone 4 and Left on tone 1 change nothing; tone 1 each setting", 3, [] {},
         ">>>>^<<<<^^\x1b>^\x1b^\x1b", [] {
             pitch_settings[1].frequency[3] = 1;
             pitch_settings[1].frequency[0] = 2;
             pitch_settings[2].frequency[1] = 1;
             pitch_settings[3].frequency[0] = 1;
         }},
        {"reaction tone: other keys only refresh", 5, [] {}, "x<>r^" + esc3,
         [] { rt_sound_settings[1].frequency = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        const char* name = file_of(c.editor);
        c.before();
        // Both images are taken before the tables are cleared: one becomes the file, the other the
        // expectation. The editor then has only the file to start from.
        const bytes before = all_images().at(name);
        c.after();
        const bytes expected = all_images().at(name);
        settings_reset();
        write_file(name, before);
        type_editor_keys(100, c.keys);
        ASSERT_EQ(run_editor(c.editor), -1);
        EXPECT_EQ(file_bytes(name), expected);
        EXPECT_EQ(all_images().at(name), expected);
    }
}

TEST_F(editor_files_test, holding_up_from_0_stops_at_63) {
    // A held key repeats: 70 Ups, one every 10 ms.
    struct hold_case {
        uint8_t editor;
        const char* keys;  // before the held Up
        int (*level)();
    };
    const hold_case cases[] = {
        {1, "b", [] { return int(shade_settings[1].blue[0]); }},
        {2, "s", [] { return int(speed_settings[1].step_delay[0]); }},
        {4, "g", [] { return int(rt_colour_settings[1].green); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(file_of(c.editor));
        restart();
        type_editor_keys(100, c.keys);
        // From 0, 63 presses reach the limit and seven more push against it. The last comes at 890
        // ms, before the first Esc at 1000.
        type_editor_keys(200, std::string(70, '^'), 10);
        type_editor_keys(1000, esc3);
        ASSERT_EQ(run_editor(c.editor), -1);
        EXPECT_EQ(c.level(), 63);
    }
}

TEST_F(editor_files_test, a_write_protected_file_makes_the_rewrite_end_with_the_error_report) {
    for (const auto& e : editors) {
        write_file(e.name, counting_bytes(complete_sizes.at(e.name), 7));
        ASSERT_EQ(::chmod(e.name, 0444), 0);
    }
    std::vector<std::string> findings;
    const bool ran = run_with_permissions(
        [] {
            // Results are gathered as text and checked after the call. The file content is kept
            // from before the run to tell whether the failed rewrite touched it.
            std::vector<std::string> lines;
            for (const auto& e : editors) {
                const bytes content = file_bytes(e.name);
                sim_start({});
                settings_reset();
                init_graphics();
                init_mouse();
                type_editor_keys(100, esc3);
                const int code = sim_run([&] { edit_settings(e.number); });
                const auto& console = sim_console_output();
                lines.push_back(std::string(e.name) + " " + std::to_string(code) + " " +
                                (console.empty() ? "" : console.back()) +
                                (file_bytes(e.name) == content ? "" : " (changed)"));
            }
            return lines;
        },
        findings);
    // Permissions come back before the skip and the assertions, which may leave the test.
    for (const auto& e : editors) ::chmod(e.name, 0644);
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user, so nothing is write-protected";
    ASSERT_EQ(findings.size(), std::size(editors));
    for (size_t i = 0; i < findings.size(); ++i) {
        // rfind from position 0 matches the start only, so what follows "at" in the message is not
        // compared.
        const std::string start = std::string(editors[i].name) + " 5 Runtime error 5 at ";
        EXPECT_EQ(findings[i].rfind(start, 0), 0u) << findings[i];
        EXPECT_EQ(findings[i].find("(changed)"), std::string::npos) << findings[i];
    }
}
