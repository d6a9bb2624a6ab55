// The sound server's name in the station state, from what a PulseAudio
// server says of itself.
#include <gtest/gtest.h>

#include "platform/posix/sound_server.h"

namespace {

TEST(SoundServer, NamedFromItsOwnWords) {
    const struct {
        const char* name;
        const char* version;
        const char* label;
    } cases[] = {
        {"pulseaudio", "16.1", "PulseAudio 16.1"},
        {"PulseAudio (on PipeWire 0.3.65)", "15.0.0", "PipeWire 0.3.65"},  // the PulseAudio version it answers for is not PipeWire's
        {"PulseAudio (on PipeWire 1.2.7)", "15.0.0", "PipeWire 1.2.7"},
        {"PulseAudio (on PipeWire 0.3.65", "15.0.0", "PulseAudio (on PipeWire 0.3.65 15.0.0"},  // cut short: as it says
        {"PulseAudio (on )", "15.0.0", "PulseAudio (on ) 15.0.0"},
        {"pulseaudio", "", "PulseAudio"},
        {"some server", "2.0", "some server 2.0"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(sound_server_label(c.name, c.version), c.label) << c.name << " / " << c.version;
}

}  // namespace
