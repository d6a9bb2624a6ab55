#!/usr/bin/env bash
# The installed program of the unpacked package on a virtual X server, in a
# lab that it made with --new-lab, compared with the simulated machine's
# frames.
#   run_installed_window.sh ROOT PPTB_SCREENS DRIVER
set -u
root=$1
screens=$2
driver=$3
here=$(cd "$(dirname "$0")" && pwd)
pptb=$root/usr/bin/pptb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$pptb" --new-lab "$work/lab" >/dev/null || { echo "pptb --new-lab failed"; exit 1; }
if [[ -e "$work/lab/sans.jhf" ]]; then
    echo "the new lab has a font file of its own"
    exit 1
fi
mkdir -p "$work/frames"
"$screens" --frames "$work/frames" || { echo "pptb_screens failed"; exit 1; }

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
WITH_XVFB_TIMEOUT=${PROGRAM_TEST_TIMEOUT:-120} "$here/../../tools/with_xvfb.sh" \
    "$driver" installed "$pptb" "$work/lab" "$work/frames" \
    2> >(grep -v "disk i/o audio driver\|Writing to file" >&2)
status=$?
if [[ $status -ne 0 && -n "${PROGRAM_TEST_KEEP:-}" ]]; then
    mkdir -p "$PROGRAM_TEST_KEEP" && cp -r "$work/lab" "$PROGRAM_TEST_KEEP/installed"
fi
exit $status
