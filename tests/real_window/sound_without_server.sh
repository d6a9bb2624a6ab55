#!/usr/bin/env bash
# With no sound server to answer, pptb plays straight to ALSA's default
# device. Run under tools/with_pulse.sh: the program is pointed at a server
# that is not there, and its ALSA default device (a ~/.asoundrc of its own)
# is ALSA's PulseAudio plugin onto the private null sink, so no test touches
# the machine's cards. pptb --check must name the ALSA stream; with the
# device gone too, no sound.
#
#   sound_without_server.sh PPTB
set -u
pptb=$1
server=${PULSE_SERVER:?run under tools/with_pulse.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/lab"
cat >"$work/home/.asoundrc" <<ASOUNDRC
pcm.!default {
    type pulse
    server "$server"
    device pptb_out
}
ASOUNDRC
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
failed=0
check() {  # WHAT WANTED_LINE_START [ENV...]
    local what=$1 want=$2
    shift 2
    local line
    line=$(cd "$work/lab" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER -u PPTB_SOUND \
        HOME="$work/home" PULSE_SERVER=unix:$work/no-server "$@" timeout 60 "$pptb" --check | grep '^sound:')
    if [[ "$line" == "$want"* ]]; then
        echo "ok: $what: $line"
    else
        echo "FAILED: $what: \"$line\", wanted \"$want...\""
        failed=1
    fi
}
check "no server: ALSA's default device" "sound: alsa (pptb's own stream, timed by the device), default, buffer "
rm "$work/home/.asoundrc"
echo 'pcm.!default { type hw card 99 }' >"$work/home/.asoundrc"
check "no server, no ALSA device" "sound: none, tones are silent - warning"
check "no server asked for by name" "sound: none (driver pulseaudio): no PulseAudio server answers, tones are silent" \
    PPTB_SOUND=pulseaudio
exit $failed
