// Writes the example settings of a new lab into the current directory, the
// five settings files, through the program's own writing procedure.
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"

int main() {
    example_settings();
    write_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
    write_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
    write_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
    write_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
    write_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings);
    return 0;
}
