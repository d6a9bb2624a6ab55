#!/usr/bin/env bash
# Runs a command with a private PulseAudio server of its own: a fresh
# runtime directory, one null sink "pptb_out" (no sound card needed) as the
# default sink, its monitor "pptb_out.monitor" to listen to. PULSE_SERVER
# points the command (and the programs it starts) at that server, and
# SDL_AUDIODRIVER is unset so the program finds it. The server is stopped
# however the command ends.
#
#   tools/with_pulse.sh COMMAND [ARG...]
#
# WITH_PULSE_RATE sets the sink's rate (44100 by default; 48000 is what most
# sound cards run at). WITH_PULSE_PRIORITY=N runs the server's threads at
# SCHED_FIFO N (chrt), as a lab's server runs when it is given real-time
# priority; where that is refused it runs as it is. WITH_PULSE_SECOND_CLIENT=1
# adds a second client on the sink that asks for 1 ms of latency (pacat
# playing silence), as a busy station's other sound may.
# WITH_PULSE_SDL_AUDIODRIVER=NAME sets SDL_AUDIODRIVER to NAME for the
# command instead (SDL's own driver onto the server, or through ALSA).
#
# The command's ALSA has two devices of its own, "pptb_null": ALSA's
# PulseAudio plugin onto the null sink (libasound2-plugins), so that
# PPTB_SOUND=alsa:pptb_null plays through ALSA as to a sound card, and
# "pptb_monitor", its monitor to capture from. A command that plays through
# ALSA (PPTB_SOUND=alsa..., WITH_PULSE_SDL_AUDIODRIVER=alsa, or
# WITH_PULSE_ALSA=1) is skipped (77) when the plugin is not installed. Its
# configuration (~/.asoundrc in the private home) names nothing of the
# machine's own cards.
#
# Exit code: the command's; 77 when pulseaudio is not installed or does not
# start here.
set -u

if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
    echo "with_pulse: pulseaudio is not installed (tools/setup.sh installs it)" >&2
    exit 77
fi

if [[ ${PPTB_SOUND:-} == alsa* || ${WITH_PULSE_SDL_AUDIODRIVER:-} == alsa || -n ${WITH_PULSE_ALSA:-} ]] &&
    ! compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null; then
    echo "with_pulse: ALSA's PulseAudio plugin is not installed (tools/setup.sh installs libasound2-plugins)" >&2
    exit 77
fi

work=$(mktemp -d)
server_pid=
second_pid=
stop() {
    if [[ -n "$second_pid" ]]; then
        kill "$second_pid" 2>/dev/null
        wait "$second_pid" 2>/dev/null
    fi
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run HOME=$work/home PULSE_RUNTIME_PATH=$work/run/pulse
export PULSE_SERVER=unix:$work/run/pulse/native
unset SDL_AUDIODRIVER
[[ -n "${WITH_PULSE_SDL_AUDIODRIVER:-}" ]] && export SDL_AUDIODRIVER=$WITH_PULSE_SDL_AUDIODRIVER
cat >"$work/home/.asoundrc" <<'ASOUNDRC'
pcm.pptb_null {
    type pulse
    device pptb_out
}
pcm.pptb_monitor {
    type pulse
    device pptb_out.monitor
}
ASOUNDRC

# No configuration file, no autospawn, no idle exit, no suspend, no CPU
# limiter (it ends a busy server, more so at real-time priority): the two
# modules are all the server has. The sink runs at 44100 Hz mono unless
# WITH_PULSE_RATE says otherwise.
rate=${WITH_PULSE_RATE:-44100}
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    --realtime=no --high-priority=no --no-cpu-limit --log-target=stderr --log-level=error \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=pptb_out rate=$rate channels=1 format=s16le" \
    >"$work/log" 2>&1 &
server_pid=$!

for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "with_pulse: the PulseAudio server did not start:" >&2
        cat "$work/log" >&2
        server_pid=
        exit 77
    fi
    sleep 0.05
done
if ! pactl set-default-sink pptb_out >/dev/null 2>&1; then
    echo "with_pulse: the PulseAudio server does not answer:" >&2
    cat "$work/log" >&2
    exit 77
fi

if [[ -n "${WITH_PULSE_PRIORITY:-}" ]]; then
    chrt -a -f -p "$WITH_PULSE_PRIORITY" "$server_pid" >/dev/null 2>&1 ||
        echo "with_pulse: real-time priority refused; the server runs at normal priority" >&2
fi
if [[ -n "${WITH_PULSE_SECOND_CLIENT:-}" ]]; then
    pacat --playback --latency-msec=1 --rate="$rate" --channels=1 --format=s16le </dev/zero &
    second_pid=$!
fi

"$@"
