/*
 * Builds the label from a "(on ...)" part inside the server's name, else from name and version.
 */
#include "platform/posix/sound_server.h"

std::string sound_server_label(const std::string& name, const std::string& version) {
    const std::string on = "(on ";
    if (const size_t at = name.find(on); at != std::string::npos) {
        const size_t end = name.find(')', at);
        // For "PulseAudio (on PipeWire 0.3.65)", at is 11 and end 30, so characters 15 to 29 are
        // returned.
        if (end != std::string::npos && end > at + on.size()) return name.substr(at + on.size(), end - at - on.size());
    }
    const std::string own = name == "pulseaudio" ? "PulseAudio" : name;
    if (own.empty() || version.empty()) return own;
    return own + " " + version;
}

bool sound_server_is_pipewire(const std::string& name) { return name.find("(on PipeWire ") != std::string::npos; }
