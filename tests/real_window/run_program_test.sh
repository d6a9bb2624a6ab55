#!/usr/bin/env bash
# One scenario of the real program on a virtual X server: a fresh lab with
# the font file, the simulated machine's frames to compare with, the robot.
#
#   run_program_test.sh SCENARIO PPTB PPTB_SCREENS DRIVER
set -u
scenario=$1
pptb=$2
screens=$3
driver=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lab" "$work/frames"
cp "$(dirname "$pptb")/sans.jhf" "$work/lab/"
"$screens" --frames "$work/frames" || { echo "pptb_screens failed"; exit 1; }

# The sound scenarios hear the program through a PulseAudio server of
# their own (or PipeWire's PulseAudio service); the others send the tone
# to a file.
if [[ $scenario == sound_rt_pipewire* ]]; then
    audio=("$here/../../tools/with_pipewire.sh")
elif [[ $scenario == sound_rt* ]]; then
    audio=("$here/../../tools/with_pulse.sh")
else
    export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio
    audio=()
fi
# The busy station: the X server at real-time priority (the robot takes its
# own), the program at normal priority beside a load on every core for at
# most PROGRAM_TEST_LOAD_SECONDS.
load_pid=
# Frames on the refresh: the X server's refreshes on time, where allowed.
if [[ $scenario == rt_vsync ]] && chrt -f 21 true 2>/dev/null; then
    export WITH_XVFB_PRIORITY=21
fi
if [[ $scenario == rt_busy* ]]; then
    if ! chrt -f 21 true 2>/dev/null; then
        echo "real-time priority is not allowed here: skipped"
        exit 77
    fi
    if ! command -v stress-ng >/dev/null 2>&1; then
        echo "stress-ng is not installed (tools/setup.sh test installs it): skipped"
        exit 77
    fi
    export WITH_XVFB_PRIORITY=21
    stress-ng --cpu "$(nproc)" --timeout "${PROGRAM_TEST_LOAD_SECONDS:-60}s" --quiet &
    load_pid=$!
    trap 'rm -rf "$work"; [[ -n "$load_pid" ]] && kill "$load_pid" 2>/dev/null' EXIT
fi
# As in the smoke test: libraries that SDL loads at run time keep memory.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
WITH_XVFB_TIMEOUT=${PROGRAM_TEST_TIMEOUT:-120} "$here/../../tools/with_xvfb.sh" "${audio[@]}" \
    "$driver" "$scenario" "$pptb" "$work/lab" "$work/frames" \
    2> >(grep -v "disk i/o audio driver\|Writing to file" >&2)
status=$?
if [[ $status -ne 0 && -n "${PROGRAM_TEST_KEEP:-}" ]]; then
    mkdir -p "$PROGRAM_TEST_KEEP" && cp -r "$work/lab" "$PROGRAM_TEST_KEEP/$scenario"
fi
exit $status
