#!/usr/bin/env bash
# Runs a command with a private PipeWire of its own, as Debian 12's desktop
# plays sound: the PipeWire daemon, its session manager (WirePlumber) and
# its PulseAudio service (pipewire-pulse), in a fresh runtime directory,
# with one null sink "pptb_out" (no sound card needed) as the default sink,
# its monitor "pptb_out.monitor" to listen to. PULSE_SERVER points the
# command (and the programs it starts) at the PulseAudio service, and
# SDL_AUDIODRIVER is unset so the program finds it. Started by root, the
# servers run as the user nobody (PipeWire is not meant to run as root);
# the command runs as its caller. Everything is stopped however the command
# ends.
#
#   tools/with_pipewire.sh COMMAND [ARG...]
#
# WITH_PULSE_RATE sets the sink's rate and the graph's (44100 by default;
# 48000 is what most sound cards, and PipeWire, run at).
# WITH_PULSE_PRIORITY=N runs the servers' threads at SCHED_FIFO N (chrt),
# where that is refused they run as they are. WITH_PULSE_SECOND_CLIENT=1
# adds a second client on the sink that asks for 1 ms of latency (pacat
# playing silence). The names are tools/with_pulse.sh's, so a test runs
# under either.
#
# Exit code: the command's; 77 when PipeWire is not installed or does not
# start here.
set -u

for tool in pipewire pipewire-pulse wireplumber pactl; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with_pipewire: $tool is not installed (tools/setup.sh installs it)" >&2
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
second_pid=
stop() {
    if [[ -n "$second_pid" ]]; then
        kill "$second_pid" 2>/dev/null
        wait "$second_pid" 2>/dev/null
    fi
    # The PulseAudio service and the session manager before the daemon.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

rate=${WITH_PULSE_RATE:-44100}
mkdir -p "$work/run" "$work/home" "$work/config/pipewire" "$work/state"
chmod 755 "$work"
chmod 700 "$work/run"
as_servers=()
if [[ $(id -u) -eq 0 ]]; then
    chown -R nobody:nogroup "$work/run" "$work/home" "$work/state"
    as_servers=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export PULSE_SERVER=unix:$work/run/pulse/native PIPEWIRE_RUNTIME_DIR=$work/run
unset SDL_AUDIODRIVER DBUS_SESSION_BUS_ADDRESS PIPEWIRE_REMOTE PULSE_RUNTIME_PATH

# The daemon: the modules a session needs, no D-Bus, no real-time module
# (WITH_PULSE_PRIORITY gives the priority), the graph at the sink's rate
# only, and the null sink, which drives the graph on its own timer.
cat >"$work/config/pipewire/pipewire.conf" <<EOF
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    support.dbus = false
    link.max-buffers = 16
    default.clock.rate = $rate
    default.clock.allowed-rates = [ $rate ]
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-access }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = pptb_out
            node.description = pptb_out
            media.class      = Audio/Sink
            audio.rate       = $rate
            audio.channels   = 1
            audio.position   = [ MONO ]
            object.linger    = true
            monitor.channel-volumes = true
        }
    }
]
EOF
# The PulseAudio service: Debian's, without its real-time module.
cat >"$work/config/pipewire/pipewire-pulse.conf" <<EOF
context.properties = {
    support.dbus = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-protocol-pulse
        args = {
            server.address = [ "unix:native" ]
        }
    }
]
EOF

# The session manager: no sound cards, cameras or Bluetooth to look for,
# and no desktop portal (there is no D-Bus).
mkdir -p "$work/config/wireplumber/main.lua.d" "$work/config/wireplumber/bluetooth.lua.d"
cat >"$work/config/wireplumber/main.lua.d/51-pptb.lua" <<EOF
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
EOF
echo "bluez_monitor.enabled = false" >"$work/config/wireplumber/bluetooth.lua.d/51-pptb.lua"

start() {
    local name=$1
    shift
    "${as_servers[@]}" "$@" >"$work/$name.log" 2>&1 &
    pids+=($!)
}
failed() {
    echo "with_pipewire: $1:" >&2
    cat "$work"/*.log >&2
    exit 77
}

start pipewire pipewire -c "$work/config/pipewire/pipewire.conf"
for _ in $(seq 100); do
    [[ -S $work/run/pipewire-0 ]] && break
    kill -0 "${pids[0]}" 2>/dev/null || failed "the PipeWire daemon did not start"
    sleep 0.05
done
[[ -S $work/run/pipewire-0 ]] || failed "the PipeWire daemon did not start"
start wireplumber wireplumber
start pipewire-pulse pipewire -c "$work/config/pipewire/pipewire-pulse.conf"
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "${pids[2]}" 2>/dev/null || failed "the PulseAudio service did not start"
    sleep 0.05
done
# The session manager makes the sink the default once it has seen it.
ready=
for _ in $(seq 100); do
    if pactl list short sinks 2>/dev/null | grep -q pptb_out; then
        pactl set-default-sink pptb_out >/dev/null 2>&1 && ready=1 && break
    fi
    sleep 0.05
done
[[ -n "$ready" ]] || failed "the PulseAudio service has no sink pptb_out"

if [[ -n "${WITH_PULSE_PRIORITY:-}" ]]; then
    for pid in "${pids[@]}"; do
        chrt -a -f -p "$WITH_PULSE_PRIORITY" "$pid" >/dev/null 2>&1 ||
            echo "with_pipewire: real-time priority refused; the servers run at normal priority" >&2
    done
fi
if [[ -n "${WITH_PULSE_SECOND_CLIENT:-}" ]]; then
    pacat --playback --latency-msec=1 --rate="$rate" --channels=1 --format=s16le </dev/zero &
    second_pid=$!
fi

"$@"
