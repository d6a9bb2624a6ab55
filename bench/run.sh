#!/usr/bin/env bash
# Runs the benchmarks of the real machine and prints their figures.
#   bench/run.sh BUILD_DIR     (the build directory, e.g. build/release)
# The windowed ones run on a virtual X server (tools/with_xvfb.sh).
set -u
build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bench
with_xvfb=$here/../tools/with_xvfb.sh
audio_file=$(mktemp)
trap 'rm -f "$audio_file"' EXIT

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

WITH_XVFB_TIMEOUT=120 "$with_xvfb" "$bin/bench_delay_drift" --window
echo
WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_idle_cpu" "with an audio device (SDL's dummy driver)"
SDL_AUDIODRIVER=none WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_idle_cpu" "without an audio device"
echo
WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$bin/bench_speed_growth"
echo
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio_file timeout 60 "$bin/bench_tone_latency" 2> >(grep -v "disk i/o audio driver\|Writing to file" >&2)
echo
"$bin/bench_append_visit"
echo
WITH_XVFB_TIMEOUT=120 "$with_xvfb" "$bin/bench_program" "$build/pptb"
echo
WITH_XVFB_TIMEOUT=300 "$with_xvfb" "$bin/bench_rt_robot"
