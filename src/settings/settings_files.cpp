// Reading and writing the settings files, and the loading at start-up.
#include "settings/settings_files.h"

#include <cstdint>
#include <string>

#include "lab/settings_records.h"
#include "platform/halt.h"
#include "platform/halting_files.h"
#include "settings/settings_tables.h"

void read_settings_file(const char* name, unsigned record_size, void* table) {
    data_file f;
    // The table keeps what it held: zeros in the colour editors, which clear it first.
    if (file_open_existing(f, name, record_size, file_access::read_only) != 0) return;
    const std::string place = std::string(name) + " (reading settings)";
    auto* elements = static_cast<uint8_t*>(table);
    const settings_size_verdict size = settings_size_of(file_size_bytes(f, place.c_str()), record_size);
    // A record cut short is read too: its bytes are stored as far as they
    // go, then its read is the read error.
    for (int n = 1; n <= size.records + (size.cut_short ? 1 : 0); ++n) {
        // Element 0 has no record in the file, so record 1 lands at byte record_size. With two
        // whole records and part of a third, the loop reaches n = 3 and that read ends the
        // program.
        file_read_record(f, elements + n * record_size, place.c_str());
    }
    file_close(f, place.c_str());
}

void write_settings_file(const char* name, unsigned record_size, const void* table) {
    const std::string place = std::string(name) + " (writing settings)";
    const auto* elements = static_cast<const uint8_t*>(table);
    // Skips the unused element 0: with 2-byte records, bytes 2 to 7 of the table become a 6-byte
    // file.
    const int error = file_replace(name, elements + record_size, settings_count * record_size);
    if (error != 0) runtime_error_report(error, place.c_str());
}

void* settings_file_table(int i) {
    // Must follow the order of settings_file_layouts, whose name and record size are paired with
    // the table by index. The void pointers hide a mismatch from the compiler.
    void* const tables[settings_file_count] = {shade_settings, rt_colour_settings, pitch_settings, rt_sound_settings,
                                               speed_settings};
    return tables[i];
}

void load_settings() {
    for (int i = 0; i < settings_file_count; ++i) {
        read_settings_file(settings_file_layouts[i].name, settings_file_layouts[i].record_size, settings_file_table(i));
    }
}

// Each file is replaced separately, so a failure ends the program with the earlier files new and
// the later ones old.
void save_settings() {
    for (int i = 0; i < settings_file_count; ++i) {
        write_settings_file(settings_file_layouts[i].name, settings_file_layouts[i].record_size,
                            settings_file_table(i));
    }
}
