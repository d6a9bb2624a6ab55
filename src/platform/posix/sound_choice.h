// Which output the tone goes to, from PPTB_SOUND (and SDL_AUDIODRIVER):
//
//   unset         a PulseAudio server (or PipeWire's) when one answers, else
//                 ALSA's default device, else SDL's own choice of driver;
//                 with SDL_AUDIODRIVER set, that driver of SDL's
//   pulseaudio    pptb's own stream on the server, nothing else
//   alsa          pptb's own stream on ALSA's default device
//   alsa:DEVICE   ... on that ALSA device ("hw:1,0", "plughw:CARD=PCH", ...)
//   sdl           SDL's driver (SDL_AUDIODRIVER chooses which)
//
// An output asked for by name is the only one tried: when it cannot be
// opened, tones are silent and the station state says why.
#pragma once

#include <string>

enum class sound_path { automatic, pulseaudio, alsa, sdl, unknown };

struct sound_choice {
    sound_path path = sound_path::automatic;
    std::string alsa_device;  // for sound_path::alsa
};

// From the two variables' values, nullptr when one is unset.
sound_choice choose_sound(const char* pptb_sound, const char* sdl_audiodriver);
