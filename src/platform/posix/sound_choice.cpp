/*
 * Maps two setting strings to a sound path by exact, case-sensitive comparison, without opening an
 * output or checking that a device exists.
 */
#include "platform/posix/sound_choice.h"

#include <string_view>

sound_choice choose_sound(const char* pptb_sound, const char* sdl_audiodriver) {
    sound_choice c;
    const std::string_view asked = pptb_sound ? pptb_sound : "";
    // An empty PPTB_SOUND counts as unset, and so does an empty SDL_AUDIODRIVER.
    if (asked.empty()) {
        if (sdl_audiodriver && *sdl_audiodriver) c.path = sound_path::sdl;
        return c;
    }
    constexpr std::string_view alsa_prefix = "alsa:";
    if (asked == "pulseaudio") {
        c.path = sound_path::pulseaudio;
    } else if (asked == "sdl") {
        c.path = sound_path::sdl;
    } else if (asked == "alsa") {
        c.path = sound_path::alsa;
        c.alsa_device = "default";
    } else if (asked.substr(0, alsa_prefix.size()) == alsa_prefix && asked.size() > alsa_prefix.size()) {
        c.path = sound_path::alsa;
        c.alsa_device = std::string(asked.substr(alsa_prefix.size()));
    } else {
        // A bare "alsa:" also ends here, since it names no device.
        c.path = sound_path::unknown;
    }
    return c;
}
