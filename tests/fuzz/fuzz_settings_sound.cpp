// The reaction tone settings (sound.dat): loaded at start-up, then edited and saved.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::settings_file_and_editor(rt_sound_settings_file, 5, rt_sound_settings, data, size);
    return 0;
}
