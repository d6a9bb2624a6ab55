// The reaction colour settings (color.dat): loaded at start-up, then edited and saved.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::settings_file_and_editor(rt_colour_settings_file, 4, rt_colour_settings, data, size);
    return 0;
}
