// The sound server as the station state names it (sound_server.cpp), from
// what a PulseAudio server says of itself.
#pragma once

#include <string>

// From pa_server_info's server_name and server_version: PulseAudio itself
// calls itself "pulseaudio" and gives its version ("PulseAudio 16.1");
// PipeWire's PulseAudio service calls itself "PulseAudio (on PipeWire
// 0.3.65)" and gives the PulseAudio version it answers for ("PipeWire
// 0.3.65"). Another server keeps its own words; none (empty) is "".
std::string sound_server_label(const std::string& name, const std::string& version);
// Whether it is PipeWire's PulseAudio service, from its server_name.
bool sound_server_is_pipewire(const std::string& name);
