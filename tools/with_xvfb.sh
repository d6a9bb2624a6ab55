#!/usr/bin/env bash
# Runs a command on a fresh virtual X server (Xvfb, one screen of 24-bit
# colour, 640x480 unless WITH_XVFB_SIZE gives another size such as
# 1920x1080) on a free display number, with DISPLAY set for it. The server
# is stopped however the command ends; the command gets at most
# WITH_XVFB_TIMEOUT seconds (default 60).
#
#   tools/with_xvfb.sh COMMAND [ARG...]
#
# With WITH_XVFB_PRIORITY=N the server runs at real-time priority N
# (SCHED_FIFO, through chrt), as a lab gives its X server.
#
# Exit code: the command's; 124 when it ran out of time; 77 when Xvfb is not
# installed or does not start.
set -u

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "with_xvfb: Xvfb is not installed (tools/setup.sh installs it)" >&2
    exit 77
fi

work=$(mktemp -d)
xvfb_pid=
stop() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

size=${WITH_XVFB_SIZE:-640x480}
if [[ ! "$size" =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "with_xvfb: WITH_XVFB_SIZE must be WIDTHxHEIGHT, not \"$size\"" >&2
    exit 2
fi

# -displayfd picks a free display number and writes it once the server
# accepts connections.
priority=()
[[ -n "${WITH_XVFB_PRIORITY:-}" ]] && priority=(chrt -f "$WITH_XVFB_PRIORITY")
"${priority[@]}" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/log" 2>&1 &
xvfb_pid=$!

for _ in $(seq 200); do
    [[ -s "$work/display" ]] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "with_xvfb: Xvfb did not start:" >&2
        cat "$work/log" >&2
        xvfb_pid=
        exit 77
    fi
    sleep 0.05
done
number=$(head -n 1 "$work/display" | tr -dc '0-9')
if [[ -z "$number" ]]; then
    echo "with_xvfb: Xvfb gave no display number" >&2
    exit 77
fi
export DISPLAY=":$number"

timeout --kill-after=5 "${WITH_XVFB_TIMEOUT:-60}" "$@"
