// The colour shade settings (colors.dat): loaded at start-up, then edited and saved.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::settings_file_and_editor(shade_settings_file, 1, shade_settings, data, size);
    return 0;
}
