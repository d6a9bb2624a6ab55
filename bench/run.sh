#!/usr/bin/env bash
# Runs the benchmarks of the real machine and prints their figures.
#   bench/run.sh BUILD_DIR [MODES]   (the build directory, e.g. build/release)
# MODES, any of (all three by default):
#   quiet           every benchmark on the machine as it is
#   load            the timing benchmarks beside stress-ng on every core, at
#                   normal priority
#   load-realtime   the same load, with real-time priority for the benchmark
#                   and for the X server (where the station allows it)
#   sound           the sound onset error against the outside listener
#                   alone, on every kind of sink (part of quiet)
# The windowed ones run on a virtual X server (tools/with_xvfb.sh).
set -u
build=${1:?usage: bench/run.sh BUILD_DIR [quiet] [load] [load-realtime]}
shift
modes=("$@")
[[ ${#modes[@]} -eq 0 ]] && modes=(quiet load load-realtime)
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bench
with_xvfb=$here/../tools/with_xvfb.sh
stress_pid=
stop_load() {
    if [[ -n "$stress_pid" ]]; then
        kill "$stress_pid" 2>/dev/null
        wait "$stress_pid" 2>/dev/null
        stress_pid=
    fi
}
trap 'stop_load' EXIT
trap 'exit 143' TERM INT HUP

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# The reaction-time, choice, delay-drift, growth and hand-off figures;
# $1 robot trials per routine.
timing_benchmarks() {
    WITH_XVFB_TIMEOUT=120 "$with_xvfb" "$bin/bench_delay_drift" --window
    echo
    WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_speed_growth"
    echo
    PPTB_VSYNC=on WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_speed_growth"
    echo
    WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_present"
    echo
    PPTB_VSYNC=on WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_present"
    echo
    WITH_XVFB_TIMEOUT=300 "$with_xvfb" "$bin/bench_rt_robot" "$1"
}

# The sound onset error against the outside listener on every kind of sink:
# 44100 and 48000 Hz, the monitor read in 1 and 10 ms, and with a second
# client asking for 1 ms; $1 trials per routine.
sound_onsets() {
    local rate read second
    for rate in 44100 48000; do
        for read in 1 10; do
            for second in "" 1; do
                echo "--- sink $rate Hz, listener reads of $read ms${second:+, a second client at 1 ms}"
                WITH_PULSE_RATE=$rate LISTENER_READ_MS=$read WITH_PULSE_SECOND_CLIENT=$second WITH_XVFB_TIMEOUT=200 \
                    "$with_xvfb" "$here/../tools/with_pulse.sh" "$bin/bench_sound_onset" heard "$1" onsets |
                    grep -E "listener:|heard - played|onset error:|library - reports:|second timing|onset_to_seen|wait_both_hands|wait_choice|ran empty"
            done
        done
    done
}

# The onset error on each path but the program's PulseAudio stream, onto a
# 44100 Hz sink heard in reads of 1 ms: its ALSA stream (through ALSA's
# PulseAudio plugin), and SDL's PulseAudio and ALSA drivers (not timed: their
# error also less what the station state says); $1 trials per routine.
sound_paths() {
    local path
    for path in "alsa:pptb_null" "sdl pulseaudio" "sdl alsa"; do
        echo "--- sound path: PPTB_SOUND=${path/ /, SDL_AUDIODRIVER=}"
        PPTB_SOUND=${path%% *} WITH_PULSE_SDL_AUDIODRIVER=$([[ $path == sdl* ]] && echo "${path#* }") \
            LISTENER_READ_MS=1 WITH_XVFB_TIMEOUT=200 \
            "$with_xvfb" "$here/../tools/with_pulse.sh" "$bin/bench_sound_onset" heard "$1" onsets |
            grep -E "sound path|output:|onset error|onset_to_seen|wait_both_hands|wait_choice"
    done
}

# The same when the program's stream runs empty in every trial: its thread
# held for 40 ms at 0 to 70 ms after sound(), so the tone's first frame is
# written late, or taken and then followed by a gap.
held_onsets() {
    local rate
    for rate in 44100 48000; do
        echo "--- sink $rate Hz, listener reads of 1 ms, the stream's thread held in every trial"
        WITH_PULSE_RATE=$rate LISTENER_READ_MS=1 WITH_XVFB_TIMEOUT=200 \
            "$with_xvfb" "$here/../tools/with_pulse.sh" "$bin/bench_sound_onset" heard "$1" held |
            grep -E "heard - played|onset error:|onset_to_seen|held from|second timing|ran empty"
    done
}

start_load() {
    if ! command -v stress-ng >/dev/null 2>&1; then
        echo "(stress-ng is not installed: tools/setup.sh test installs it; skipped)"
        return 1
    fi
    stress-ng --cpu "$(nproc)" --timeout 1200s --quiet &
    stress_pid=$!
    sleep 1
}

realtime_allowed() {
    chrt -f 21 true 2>/dev/null
}

# The real program at normal priority beside the load, answered by a robot
# that runs above it with the X server (where real-time priority is
# allowed): at once and with frames on the refresh.
busy_program() {
    local priority=()
    realtime_allowed && priority=(env WITH_XVFB_PRIORITY=21)
    "${priority[@]}" env WITH_XVFB_TIMEOUT=200 "$with_xvfb" "$bin/bench_rt_program" "$build/pptb" 3
    echo
    "${priority[@]}" env PPTB_VSYNC=on WITH_XVFB_TIMEOUT=200 "$with_xvfb" "$bin/bench_rt_program" "$build/pptb" 3
}

for mode in "${modes[@]}"; do
    case "$mode" in
    quiet)
        echo "=== quiet machine, normal priority"
        echo
        timing_benchmarks 60
        echo
        WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_idle_cpu" "with an audio device (SDL's dummy driver)"
        SDL_AUDIODRIVER=none WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_idle_cpu" "without an audio device"
        echo
        WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$here/../tools/with_pulse.sh" "$bin/bench_idle_cpu" "with a PulseAudio stream"
        echo
        # Sound onsets: heard by the outside listener through a PulseAudio
        # server of its own (the program's default output where a server
        # runs), then on SDL's dummy driver.
        WITH_XVFB_TIMEOUT=400 "$with_xvfb" "$here/../tools/with_pulse.sh" "$bin/bench_sound_onset" heard
        echo
        sound_onsets 30
        echo
        sound_paths 30
        echo
        held_onsets 24
        echo
        WITH_XVFB_TIMEOUT=400 "$with_xvfb" "$bin/bench_sound_onset" rendered
        echo
        "$bin/bench_append_visit"
        echo
        "$bin/bench_data_tool" "$build/pptb-data"
        echo
        WITH_XVFB_TIMEOUT=120 "$with_xvfb" "$bin/bench_program" "$build/pptb"
        ;;
    sound)
        echo "=== sound onsets against the outside listener, quiet machine, normal priority"
        echo
        sound_onsets "${SOUND_TRIALS:-30}"
        echo
        sound_paths "${SOUND_TRIALS:-30}"
        echo
        held_onsets 24
        ;;
    load)
        echo "=== under load (stress-ng --cpu $(nproc)), normal priority"
        echo
        start_load || continue
        timing_benchmarks 30
        echo
        busy_program
        echo
        # The program's stream at normal priority beside the load (the
        # listener above it), and held on top of that.
        echo "--- sink 44100 Hz, listener reads of 1 ms, the program and the sound server at normal priority"
        WITH_XVFB_TIMEOUT=200 "$with_xvfb" "$here/../tools/with_pulse.sh" "$bin/bench_sound_onset" heard 20 onsets |
            grep -E "heard - played|onset error:|onset_to_seen|second timing|ran empty"
        held_onsets 16
        stop_load
        ;;
    load-realtime)
        echo "=== under load (stress-ng --cpu $(nproc)), real-time priority for the benchmark and the X server"
        echo
        if ! realtime_allowed; then
            echo "(real-time priority is not allowed here: skipped; docs/timing.md says how to allow it)"
            continue
        fi
        start_load || continue
        PPTB_BENCH_PRIORITY=realtime WITH_XVFB_PRIORITY=21 timing_benchmarks 30
        echo
        # The sound servers at real-time priority too (PulseAudio's own
        # level when it is given one).
        PPTB_BENCH_PRIORITY=realtime WITH_XVFB_PRIORITY=21 WITH_PULSE_PRIORITY=5 sound_onsets 20
        PPTB_BENCH_PRIORITY=realtime WITH_XVFB_PRIORITY=21 WITH_PULSE_PRIORITY=5 sound_paths 20
        stop_load
        ;;
    *)
        echo "bench/run.sh: unknown mode $mode" >&2
        exit 2
        ;;
    esac
    echo
done
