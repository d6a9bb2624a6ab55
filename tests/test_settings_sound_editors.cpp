// The sound editors: the tone that sounds while a frequency is edited, and
// the frequency field.
#include <algorithm>

#include "platform/platform.h"
#include "settings_support.h"

using namespace settings_support;

namespace {
class sound_editor_test : public editor_test {
protected:
    // The speaker's frequencies in order, each change once (0: silent).
    static std::vector<unsigned> tone_changes() {
        std::vector<unsigned> changes;
        for (const auto& t : sim_tones()) {
            if (changes.empty() || changes.back() != t.hz) changes.push_back(t.hz);
        }
        return changes;
    }
    // The first time the speaker was set to `hz`.
    static sim_tone_record first_tone(unsigned hz) {
        for (const auto& t : sim_tones()) {
            if (t.hz == hz) return t;
        }
        return {0, 0};
    }
};
}  // namespace

TEST_F(sound_editor_test, the_pitch_editor_sounds_the_selected_tone_as_it_is_edited) {
    pitch_settings[1] = {{100, 200, 300, 400}};
    pitch_settings[2] = {{500, 600, 700, 800}};
    write_file("sounds.dat", all_images().at("sounds.dat"));
    settings_reset();
    std::vector<unsigned> sounding;
    auto listen = [&sounding] { sounding.push_back(tone_frequency_hz()); };
    type_editor_keys(100, "^__");  // 101, 100, 99
    sim_inspect(170, listen);
    sim_at(200, sim_extended(scan_right));  // tone 2
    sim_inspect(201, listen);
    type_editor_keys(300, "<>>>>");  // back to tone 1, then to tone 4 and no further
    sim_inspect(450, listen);
    type_editor_keys(500, "\x1b\x1b");  // setting 3 is all zeros: silence
    sim_inspect(560, listen);
    type_editor_keys(600, "\x1b");
    ASSERT_EQ(run_editor(3), -1);

    EXPECT_EQ(sounding, (std::vector<unsigned>{99, 200, 400, 0}));
    EXPECT_EQ(tone_changes(), (std::vector<unsigned>{100, 0, 100, 101, 100, 99, 0, 200, 0, 99, 0, 200, 0, 300,
                                                     0, 400, 0, 500, 0}));
    // Another tone sounds as soon as it is selected.
    const sim_tone_record retune = first_tone(200);
    EXPECT_GE(retune.time_us, 200000u);
    EXPECT_LT(retune.time_us, 200100u);
    EXPECT_EQ(tone_frequency_hz(), 0u);
    EXPECT_EQ(sim_tones().back().hz, 0u);
}

TEST_F(sound_editor_test, the_reaction_tone_keeps_sounding_at_the_ends_of_its_range) {
    rt_sound_settings[1].frequency = 19;
    rt_sound_settings[2].frequency = 4000;
    write_file("sound.dat", all_images().at("sound.dat"));
    settings_reset();
    std::vector<unsigned> sounding;
    auto listen = [&sounding] { sounding.push_back(tone_frequency_hz()); };
    type_editor_keys(100, "_");  // 18 Hz: the tone service ignores it, 19 Hz goes on
    sim_inspect(150, listen);
    type_editor_keys(200, "\x1b^");  // 4000, Up changes nothing
    sim_inspect(250, listen);
    type_editor_keys(300, "\x1b" "_");  // 0, Down changes nothing: silence
    sim_inspect(350, listen);
    type_editor_keys(400, std::string(19, '^'), 10);  // 1 .. 19 Hz
    sim_inspect(575, listen);
    sim_inspect(595, listen);
    type_editor_keys(700, "\x1b");
    ASSERT_EQ(run_editor(5), -1);

    EXPECT_EQ(sounding, (std::vector<unsigned>{19, 4000, 0, 0, 19}));
    EXPECT_EQ(tone_changes(), (std::vector<unsigned>{0, 19, 0, 4000, 0, 19, 0}));
    EXPECT_EQ(rt_sound_settings[1].frequency, 18);
    EXPECT_EQ(rt_sound_settings[2].frequency, 4000);
    EXPECT_EQ(rt_sound_settings[3].frequency, 19);
    EXPECT_EQ(tone_frequency_hz(), 0u);
}

TEST_F(sound_editor_test, the_frequency_field_is_cleared_before_each_value) {
    rt_sound_settings[1].frequency = 1000;
    write_file("sound.dat", all_images().at("sound.dat"));
    settings_reset();
    const int x = 280;  // the box of the reaction-tone editor
    std::vector<uint8_t> before, after, field_edge;
    sim_inspect(50, [&] { before = region(x + 1, 250, x + 40, 262); });
    type_editor_keys(100, "_");
    sim_inspect(150, [&] {
        after = region(x + 1, 250, x + 40, 262);
        field_edge = region(x + 1, 250, x + 9, 262);  // "1000" reaches in here, "999" does not
    });
    type_editor_keys(200, "\x1b\x1b\x1b");
    ASSERT_EQ(run_editor(5), -1);
    EXPECT_NE(before, after);
    EXPECT_GT(std::count(before.begin(), before.end(), 15), 0);
    EXPECT_EQ(field_edge, std::vector<uint8_t>(9 * 13, 8));
    EXPECT_GT(std::count(after.begin(), after.end(), 15), 0);
}

TEST_F(sound_editor_test, the_pitch_editor_boxes_stand_above_the_four_numbered_tone_boxes) {
    std::vector<uint8_t> looks;
    sim_inspect(50, [&] {
        looks.push_back(sim_pixel(1, 240));    // the white frame along the screen's edge
        looks.push_back(sim_pixel(20, 400));   // light red box of tone 1
        looks.push_back(sim_pixel(620, 320));  // and of tone 4
        looks.push_back(sim_pixel(80, 400));   // empty inside
        looks.push_back(sim_pixel(40, 225));   // the frequency box above tone 1
    });
    type_editor_keys(100, ">>>");
    sim_inspect(200, [&] {
        looks.push_back(sim_pixel(40, 225));
        looks.push_back(sim_pixel(505, 225));  // now above tone 4
        looks.push_back(sim_pixel(505 - 15, 247));  // with its Left face
    });
    type_editor_keys(300, "\x1b\x1b\x1b");
    ASSERT_EQ(run_editor(3), -1);
    EXPECT_EQ(looks, (std::vector<uint8_t>{15, 12, 12, 0, 7, 0, 7, 7}));
}
