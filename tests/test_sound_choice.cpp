// The real machine's choice of sound output from PPTB_SOUND and
// SDL_AUDIODRIVER.
#include <gtest/gtest.h>

#include "platform/posix/sound_choice.h"

namespace {

// Feeds choose_sound a table of value pairs for PPTB_SOUND and SDL_AUDIODRIVER, a null pointer
// standing for an unset variable, and compares the path and ALSA device it returns with those in
// the row.
struct choice_case {
    const char* pptb_sound;
    const char* sdl_audiodriver;
    sound_path path;
    const char* alsa_device;
};

TEST(SoundChoice, FromTheVariables) {
    // An empty value counts as unset, and names match in lower case only. Only the first colon
    // splits: "alsa:hw:1,0" gives the device "hw:1,0", while "alsa:" with nothing after it is
    // unknown.
    const choice_case cases[] = {
        {nullptr, nullptr, sound_path::automatic, ""},
        {"", "", sound_path::automatic, ""},
        {nullptr, "pulseaudio", sound_path::sdl, ""},
        {"", "alsa", sound_path::sdl, ""},
        {"pulseaudio", "alsa", sound_path::pulseaudio, ""},  // PPTB_SOUND names the output
        {"sdl", nullptr, sound_path::sdl, ""},
        {"alsa", "pulseaudio", sound_path::alsa, "default"},
        {"alsa:hw:1,0", nullptr, sound_path::alsa, "hw:1,0"},
        {"alsa:plughw:CARD=PCH,DEV=0", nullptr, sound_path::alsa, "plughw:CARD=PCH,DEV=0"},
        {"alsa:", nullptr, sound_path::unknown, ""},
        {"ALSA", nullptr, sound_path::unknown, ""},
        {"pulse", nullptr, sound_path::unknown, ""},
        {"jack", nullptr, sound_path::unknown, ""},
    };
    for (const choice_case& c : cases) {
        const sound_choice got = choose_sound(c.pptb_sound, c.sdl_audiodriver);
        // A std::string cannot be built from a null pointer, so an unset variable needs its own
        // text here.
        const std::string what = std::string("PPTB_SOUND=") + (c.pptb_sound ? c.pptb_sound : "(unset)") +
                                 " SDL_AUDIODRIVER=" + (c.sdl_audiodriver ? c.sdl_audiodriver : "(unset)");
        EXPECT_EQ(got.path, c.path) << what;
        EXPECT_EQ(got.alsa_device, c.alsa_device) << what;
    }
}

}  // namespace
