#!/usr/bin/env bash
# The real-window test: the smoke program on a virtual X server, driven by
# the robot (driver.cpp); then, with no display at all, opening graphics
# must fail with "graphics hardware not detected".
#
#   run_smoke.sh SMOKE_PROGRAM DRIVER_PROGRAM
set -u
smoke=$1
driver=$2
here=$(cd "$(dirname "$0")" && pwd)
with_xvfb=$here/../../tools/with_xvfb.sh

# SDL's disk audio driver writes the samples to a file, where the robot
# finds the tone it asked for.
audio_file=$(mktemp)
trap 'rm -f "$audio_file"' EXIT
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio_file AUDIO_FILE=$audio_file
# Libraries that SDL loads and unloads at run time (D-Bus, the X input
# method) keep memory to the end; their leaks cannot be told from ours once
# they are unloaded, so the leak check is off here (the simulated machine's
# tests keep it).
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

WITH_XVFB_TIMEOUT=60 "$with_xvfb" "$driver" "$smoke" 2> >(grep -v "disk i/o audio driver\|Writing to file" >&2)
status=$?
[[ $status -eq 0 ]] || { echo "real window: failed ($status)"; exit "$status"; }

failed=0
# With no DISPLAY, SDL falls back from X11 to its offscreen driver, which
# shows nothing (the console's KMS driver is left out of the list, so a test
# run on a text console cannot take the screen over).
for case in "no DISPLAY:SDL_VIDEODRIVER=x11,offscreen" "dummy video driver:SDL_VIDEODRIVER=dummy" \
            "offscreen video driver:SDL_VIDEODRIVER=offscreen"; do
    name=${case%%:*}
    setting=${case#*:}
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy $setting timeout --kill-after=5 20 "$smoke" </dev/null)
    status=$?
    if [[ $status -ne 3 || "$out" != "graph_result -2" ]]; then
        echo "FAIL: $name: expected \"graph_result -2\" and exit 3, got \"$out\" and exit $status"
        failed=1
    fi
done
[[ $failed -eq 0 ]] && echo "no display: init_graph fails with -2"
exit $failed
