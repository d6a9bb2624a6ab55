// Reading and writing the settings files, and the loading at start-up.
#include "settings/settings_files.h"

#include <cstdint>
#include <string>

#include "files.h"
#include "halt.h"
#include "settings/settings_tables.h"

void read_settings_file(const char* name, unsigned record_size, void* table) {
    data_file f;
    if (file_open_existing(f, name, record_size, file_access::read_only) != 0) return;
    const std::string place = std::string(name) + " (reading settings)";
    auto* elements = static_cast<uint8_t*>(table);
    for (int n = 1; n <= settings_count && !file_at_end(f, place.c_str()); ++n) {
        file_read_record(f, elements + n * record_size, place.c_str());
    }
    file_close(f, place.c_str());
}

void write_settings_file(const char* name, unsigned record_size, const void* table) {
    const std::string place = std::string(name) + " (writing settings)";
    const auto* elements = static_cast<const uint8_t*>(table);
    const int error = file_replace(name, elements + record_size, settings_count * record_size);
    if (error != 0) runtime_error_report(error, place.c_str());
}

void load_settings() {
    read_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
    read_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
    read_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
    read_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
    read_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings);
}

void save_settings() {
    write_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
    write_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
    write_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
    write_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
    write_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings);
}
