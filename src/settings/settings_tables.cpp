// The five settings tables.
#include "settings/settings_tables.h"

#include <cstring>

shade_setting shade_settings[settings_count + 1];
rt_colour_setting rt_colour_settings[settings_count + 1];
pitch_setting pitch_settings[settings_count + 1];
rt_sound_setting rt_sound_settings[settings_count + 1];
speed_setting speed_settings[settings_count + 1];

// sizeof takes each whole array, so element 0 is cleared along with settings 1 to 3. This holds
// only while the tables are true arrays here: on a pointer, sizeof would give the pointer's size.
void settings_reset() {
    std::memset(shade_settings, 0, sizeof shade_settings);
    std::memset(rt_colour_settings, 0, sizeof rt_colour_settings);
    std::memset(pitch_settings, 0, sizeof pitch_settings);
    std::memset(rt_sound_settings, 0, sizeof rt_sound_settings);
    std::memset(speed_settings, 0, sizeof speed_settings);
}
