#!/usr/bin/env bash
# pptb-bench: the timing check of a station. Runs the benchmark programs
# (installed in ../libexec/pptb beside this script's bin directory, or those of
# a build directory) one part after another, each under a time limit, and
# prints each figure with its goal and a verdict.
#
#   pptb-bench [--quick] [--limit SECONDS] [--loopback SOURCE SINK]
#              [--load] [--realtime] [--xvfb] [--part NAME]... [--list]
#              [--build DIR]
#
# --quick ends within 3 minutes; the full check within 30 (--limit sets
# another limit). --load runs the parts beside stress-ng on every core,
# --realtime at pptb's real-time priority with the X server one above
# (where the station allows it). --build DIR runs the programs of a build
# directory, and the parts of the source tree's own development (make
# bench).
#
# The windowed parts run on the session's display (DISPLAY or
# WAYLAND_DISPLAY), or on a virtual X server of their own (Xvfb) where
# there is none or with --xvfb. The sound parts play to a PulseAudio server
# of their own (a null sink and its monitor), so they need pulseaudio;
# sound_pipewire to a PipeWire of its own (pipewire, wireplumber,
# pipewire-pulse), the ALSA ones through ALSA's PulseAudio plugin
# (libasound2-plugins).
# Exit code: 0 when every figure with a goal met it, 1 when one did not, 2
# on bad arguments; a part that could not run (no display, no sound server,
# out of time) is skipped and says why.
set -u

here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
usage() {
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$(readlink -f "$0")"
}

# ---- the parts ----
# One line a part: its name; q when --quick runs it, f when only the full
# check does, b for the figures of the source tree's own development that
# only make bench runs (not installed); the seconds it takes quick and full
# (for the progress and the time limits); what it needs (x: a display, p:
# the private PulseAudio server, w: a private PipeWire instead, g: a
# PostgreSQL server of its own, tests/pg/with_postgres.sh of the source
# tree; -: nothing); and the command. {N} is the count given as QUICK/FULL
# at the end of the line; {PPTB}, {PPTB_DATA} and {DATA_TOOL} are the
# programs of the build (bench_data_tool makes bench_push's lab).
parts_table='
delay_drift      q   25  25  x   bench_delay_drift --window
present          q   10  10  x   bench_present
present_vsync    f    0  10  x   env PPTB_VSYNC=on bench_present
speed_growth     q   30  30  x   bench_speed_growth
speed_vsync      f    0  30  x   env PPTB_VSYNC=on bench_speed_growth
idle_cpu         q    5   5  x   bench_idle_cpu
idle_cpu_pulse   f    0   5  xp  bench_idle_cpu
sound_lead       q   50 150  xp  bench_sound_onset heard {N} onsets 8/30
sound_48k        f    0 100  xp  env WITH_PULSE_RATE=48000 bench_sound_onset heard 30 onsets
sound_second     f    0 100  xp  env WITH_PULSE_SECOND_CLIENT=1 bench_sound_onset heard 30 onsets
sound_held       f    0 100  xp  bench_sound_onset heard 24 held
sound_alsa       q   50 100  xp  env PPTB_SOUND=alsa:pptb_null bench_sound_onset heard {N} onsets 8/30
sound_sdl_pulse  f    0 100  xp  env PPTB_SOUND=sdl WITH_PULSE_SDL_AUDIODRIVER=pulseaudio bench_sound_onset heard 30 onsets
sound_sdl_alsa   f    0 100  xp  env PPTB_SOUND=sdl WITH_PULSE_SDL_AUDIODRIVER=alsa bench_sound_onset heard 30 onsets
sound_pipewire   f    0 100  xw  bench_sound_onset heard 30 onsets
sound_rendered   f    0 200  x   bench_sound_onset rendered
rt_error         f    0 200  x   bench_rt_robot 60
loopback         q   20  20  -   bench_loopback {SOURCE} {SINK}
append_visit     b    0  10  -   bench_append_visit
data_tool        b    0 300  -   bench_data_tool {PPTB_DATA}
push             b    0 120  g   bench_push {PPTB_DATA} {DATA_TOOL} 1
program          b    0  60  x   bench_program {PPTB}
rt_program       b    0 200  x   bench_rt_program {PPTB} 3
'
# One line a figure: its part, the text of the output line it is taken
# from (a fixed string; "HEADING >> TEXT": the first such line after the
# first line with HEADING), the word the number follows (= for the word
# right after the text, shown as it is), the test of the number v (an awk
# expression; - for none: the figure is shown, without a verdict), and the
# goal as printed. The sound paths that time their tones (pptb's own
# PulseAudio and ALSA streams, PipeWire) have the onset error's goal of
# docs/timing.md; SDL's drivers do not time them, so their error is shown as
# it is and less the station state's "late", which is judged on SDL's ALSA
# driver (within 1 ms in every run) but not on its PulseAudio driver (its
# median was +0.40 to +1.18 ms in three runs: SDL writes 5.8 ms at a time,
# and how late the server finds its stream varies by as much).
figures_table='
delay_drift   |no screen:                          |drift  |v > -1 && v < 1           |drift within 1 ms over 10000 x delay(1), no screen
delay_drift   |screen open:                        |drift  |v > -1 && v < 1           |drift within 1 ms over 10000 x delay(1), screen open
present       |present of a full-screen fill:      |median |v < 1                      |full-screen present, median under 1 ms
present       |trigger write to the frame'"'"'s onset: |median |-                        |trigger write to the frame'"'"'s onset, median
present_vsync |present of a full-screen fill:      |median |-                        |full-screen present on the refresh, median
speed_growth  |growth of 64 steps:                 |median |v >= 633.6 && v <= 646.4  |speed square growth, median 640 ms +- 1%
speed_growth  |growth of 64 steps:                 |max    |v >= 633.6 && v <= 646.4  |speed square growth, longest 640 ms +- 1%
speed_vsync   |growth of 64 steps:                 |median |v >= 633.6 && v <= 646.4  |speed square growth on the refresh, median 640 ms +- 1%
idle_cpu      |passes per ms                       |CPU    |v < 5                      |idle polling loop, under 5% of one core
idle_cpu_pulse|passes per ms                       |CPU    |v < 5                      |idle polling loop with a sound stream, under 5%
sound_lead    |onset error:                        |median |v >= -0.5 && v <= 0.5      |sound onset error, median within 0.5 ms
sound_lead    |onset error:                        |p99    |v >= -1 && v <= 1          |sound onset error, p99 within 1 ms
sound_lead    |onset after sound():                |median |-                        |sound output'"'"'s lead, onset after sound(), median
sound_48k     |onset error:                        |median |v >= -0.5 && v <= 0.5      |sound onset error at 48000 Hz, median within 0.5 ms
sound_48k     |onset error:                        |p99    |v >= -1 && v <= 1          |sound onset error at 48000 Hz, p99 within 1 ms
sound_second  |onset error:                        |median |v >= -0.5 && v <= 0.5      |sound onset error, a second client, median within 0.5 ms
sound_second  |onset error:                        |p99    |v >= -1 && v <= 1          |sound onset error, a second client, p99 within 1 ms
sound_held    |onset error:                        |median |-                        |sound onset error, its stream held, median
sound_alsa    |onset error:                        |median |v >= -0.5 && v <= 0.5      |pptb'"'"'s ALSA stream: onset error, median within 0.5 ms
sound_alsa    |onset error:                        |p99    |v >= -1 && v <= 1          |pptb'"'"'s ALSA stream: onset error, p99 within 1 ms
sound_sdl_pulse|onset error:                       |median |-                        |SDL'"'"'s PulseAudio driver (not timed): onset error, median
sound_sdl_pulse|onset error + the state'"'"'s late:  |median |-                        |SDL'"'"'s PulseAudio driver: error + late, median (varies)
sound_sdl_alsa|onset error:                        |median |-                        |SDL'"'"'s ALSA driver (not timed): onset error, median
sound_sdl_alsa|onset error + the state'"'"'s late:   |median |v >= -1 && v <= 1          |SDL'"'"'s ALSA driver: error + late, median within 1 ms
sound_pipewire|onset error:                        |median |v >= -0.5 && v <= 0.5      |PipeWire: onset error, median within 0.5 ms
sound_pipewire|onset error:                        |p99    |v >= -1 && v <= 1          |PipeWire: onset error, p99 within 1 ms
sound_rendered|wait_both_hands, left hand:         |median |v >= -1 && v <= 1          |sound RT error as rendered, median within 1 ms
rt_error      |wait_both_hands, left hand:         |median |v >= -1 && v <= 1          |RT error, left hand, median within 1 ms
rt_error      |wait_both_hands, left hand:         |p99    |v >= -2 && v <= 2          |RT error, left hand, p99 within 2 ms
rt_error      |program'"'"'s time, left hand:         |median |v >= -0.5 && v <= 0.5      |RT error: program'"'"'s own time, left hand, median within 0.5 ms
rt_error      |program'"'"'s time, left hand:         |min    |v >= -1                    |RT error: program'"'"'s own time, left hand, min -1 ms or more
rt_error      |keys timed by:                      |=      |-                        |RT error: the clock that timed the keys
append_visit  |  append_visit:                      |median |-                        |append_visit on a people.dat of 100,000 records, median ms
data_tool     |lab: 50000 visits >> report (the lab'"'"'s overview), peak memory |median |- |pptb-data report (overview), 50,000 visits, peak MB
data_tool     |lab: 100000 visits >> report (the lab'"'"'s overview), peak memory |median |- |pptb-data report (overview), 100,000 visits, peak MB
data_tool     |lab: 400000 visits >> report (the lab'"'"'s overview), peak memory |median |v < 500 |pptb-data report (overview), 400,000 visits, under 500 MB
data_tool     |lab: 100000 visits >> merge, peak memory |median |-                 |pptb-data merge, 100,000 visits, peak MB
data_tool     |lab: 400000 visits >> merge, peak memory |median |v < 500           |pptb-data merge, 400,000 visits, under 500 MB
data_tool     |lab: 100000 visits >> merge --into, peak memory |median |-          |pptb-data merge --into, 100,000 visits, peak MB
data_tool     |lab: 400000 visits >> merge --into, peak memory |median |v < 500    |pptb-data merge --into, 400,000 visits, under 500 MB
data_tool     |lab: 100000 visits >> trials, peak memory |median |-                |pptb-data trials, 100,000 visits, peak MB
data_tool     |lab: 100000 visits >> check, peak memory |median |-                 |pptb-data check, 100,000 visits, peak MB
data_tool     |lab: 100000 visits >> report --record N, time |median |v < 2        |pptb-data report --record N, 100,000 visits, under 2 s
data_tool     |lab: 100000 visits >> report --record N, peak memory |median |-     |pptb-data report --record N, 100,000 visits, peak MB
push          |first push (exit                    |median |-                        |pptb-data push, 100,000 visits into empty tables, s
push          |first push, peak memory             |median |-                        |pptb-data push, first, peak MB
push          |second push, nothing new (exit      |median |-                        |pptb-data push again, nothing new, s
push          |second push, peak memory            |median |-                        |pptb-data push again, peak MB
rt_program    |count - robot'"'"'s delay:              |min    |v >= -1                    |real program'"'"'s RT test: count - delay, min -1 ms or more
rt_program    |count - robot'"'"'s delay:              |median |-                        |real program'"'"'s RT test: count - robot'"'"'s delay, median
rt_program    |program'"'"'s time - robot'"'"'s delay:     |median |v >= -0.5 && v <= 0.5      |real program'"'"'s RT test: own time - delay, median within 0.5 ms
rt_program    |program'"'"'s time - robot'"'"'s delay:     |min    |v >= -1                    |real program'"'"'s RT test: own time - delay, min -1 ms or more
rt_program    |keys timed by:                      |=      |-                        |real program'"'"'s RT test: the clock that timed the keys
loopback      |heard - played by the server'"'"'s reports: |median |-                  |loopback: heard - played, median (the card'"'"'s own delay)
'

# ---- the command line ----
quick=false
limit=
xvfb=false
build=
loop_source=
loop_sink=
chosen=()
list=false
load=false
realtime=false
while [[ $# -gt 0 ]]; do
    case $1 in
    --quick) quick=true ;;
    --limit) limit=${2:-}; shift ;;
    --xvfb) xvfb=true ;;
    --build) build=${2:-}; shift ;;
    --loopback) loop_source=${2:-}; loop_sink=${3:-}; shift 2 ;;
    --part) chosen+=("${2:-}"); shift ;;
    --load) load=true ;;
    --realtime) realtime=true ;;
    --list) list=true ;;
    --help | -h) usage; exit 0 ;;
    *) echo "pptb-bench: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
    shift
done
if [[ -n "$limit" && ! "$limit" =~ ^[0-9]+$ ]]; then
    echo "pptb-bench: --limit takes whole seconds, not \"$limit\"" >&2
    exit 2
fi
if [[ -n "$loop_source" && -z "$loop_sink" ]]; then
    echo "pptb-bench: --loopback takes a source and a sink (pactl list short sources, sinks)" >&2
    exit 2
fi
# The quick check ends within 3 minutes; the full one within 30.
[[ -z "$limit" ]] && { $quick && limit=170 || limit=1800; }

# Where the programs are: a build directory's bench/, or installed.
if [[ -n "$build" ]]; then
    programs=$build/bench
    pptb=$build/pptb
    pptb_data=$build/pptb-data
    tools=$here/../tools
    with_xvfb=$tools/with_xvfb.sh
    with_pulse=$tools/with_pulse.sh
    with_pipewire=$tools/with_pipewire.sh
    with_postgres=$here/../tests/pg/with_postgres.sh
else
    programs=$here/../libexec/pptb
    pptb=$here/pptb
    pptb_data=$here/pptb-data
    with_xvfb=$programs/with-xvfb
    with_pulse=$programs/with-pulse
    with_pipewire=$programs/with-pipewire
    with_postgres=
fi
if [[ ! -x "$programs/bench_delay_drift" ]]; then
    echo "pptb-bench: no benchmark programs in $programs" >&2
    exit 2
fi

# The parts to run, in the table's order.
names=() modes=() quick_s=() full_s=() needs=() commands=()
while read -r name mode q f need command; do
    [[ -n "$name" ]] || continue
    if [[ ${#chosen[@]} -gt 0 ]]; then
        [[ " ${chosen[*]} " == *" $name "* ]] || continue
    elif $quick && [[ "$mode" != q ]]; then
        continue
    fi
    [[ "$mode" == b && -z "$build" ]] && continue
    names+=("$name") modes+=("$mode") quick_s+=("$q") full_s+=("$f") needs+=("$need") commands+=("$command")
done <<<"$parts_table"
if $list; then
    for i in "${!names[@]}"; do echo "${names[$i]}"; done
    exit 0
fi
if [[ ${#chosen[@]} -gt 0 && ${#names[@]} -ne ${#chosen[@]} ]]; then
    echo "pptb-bench: unknown part among: ${chosen[*]} (pptb-bench --list names them)" >&2
    exit 2
fi

# The command of part i, with its count and the loopback's devices put in.
part_command() {
    local command=${commands[$1]} count=
    if [[ "$command" == *"{N}"* ]]; then
        count=${command##* }
        command=${command% *}
        $quick && count=${count%/*} || count=${count#*/}
        command=${command//\{N\}/$count}
    fi
    command=${command//\{PPTB\}/$pptb}
    command=${command//\{PPTB_DATA\}/$pptb_data}
    command=${command//\{DATA_TOOL\}/$programs/bench_data_tool}
    command=${command//\{SOURCE\}/$loop_source}
    command=${command//\{SINK\}/$loop_sink}
    echo "$command"
}

part_seconds() {
    if [[ "${names[$1]}" == loopback && -z "$loop_source" ]]; then
        echo 0
    elif $quick && [[ "${quick_s[$1]}" -gt 0 ]]; then
        echo "${quick_s[$1]}"
    else
        echo "${full_s[$1]}"
    fi
}

# Runs part i for at most $2 seconds; its output on standard output. 77
# when it cannot run here.
run_part() {
    local i=$1 seconds=$2 need=${needs[$1]} prefix=() words
    read -r -a words <<<"$(part_command "$i")"
    local program=${words[0]} rest=("${words[@]:1}")
    if [[ "$program" == env ]]; then
        while [[ "${rest[0]}" == *=* ]]; do prefix+=("${rest[0]}"); rest=("${rest[@]:1}"); done
        program=${rest[0]}
        rest=("${rest[@]:1}")
    fi
    if [[ "${names[$i]}" == loopback && -z "$loop_source" ]]; then
        echo "  (no cable given: pptb-bench --loopback SOURCE SINK, see lab.md)"
        return 77
    fi
    local run=(env "${prefix[@]}" ASAN_OPTIONS=detect_leaks=0 timeout --kill-after=5 "$seconds")
    [[ "$need" == *p* ]] && run+=("$with_pulse")
    [[ "$need" == *w* ]] && run+=("$with_pipewire")
    [[ "$need" == *g* ]] && run+=("$with_postgres")
    run+=("$programs/$program" "${rest[@]}")
    if [[ "$need" == *x* ]] && { $xvfb || [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; }; then
        if ! command -v Xvfb >/dev/null 2>&1; then
            echo "  (no display, and Xvfb is not installed)"
            return 77
        fi
        # The virtual server's own limit a little longer than the part's.
        run=(env WITH_XVFB_TIMEOUT=$((seconds + 10)) "$with_xvfb" "${run[@]}")
    fi
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "${run[@]}" 2>&1
}

# The figures of part $1 in its output $2, a line each: the goal, the
# figure and the verdict.
verdicts() {
    local part=$1 output=$2 p text word test goal heading line value verdict
    while IFS='|' read -r p text word test goal; do
        p=${p// /}
        [[ "$p" == "$part" ]] || continue
        text=${text%"${text##*[![:space:]]}"}
        heading=
        if [[ "$text" == *" >> "* ]]; then
            heading=${text%% >> *}
            text=${text#* >> }
        fi
        word=${word// /}
        test=${test%"${test##*[![:space:]]}"}
        line=$(awk -v h="$heading" -v t="$text" 'h == "" || index($0, h) { h = "" } h == "" && index($0, t) { print; exit }' <<<"$output")
        if [[ "$word" == = ]]; then
            value=$(awk -v t="$text" '{ s = substr($0, index($0, t) + length(t)); split(s, w, " "); print w[1]; exit }' <<<"$line")
        else
            value=$(awk -v w="$word" '{ for (i = 1; i < NF; ++i) if ($i == w) { v = $(i + 1); gsub(/[^-+0-9.]/, "", v); print v; exit } }' <<<"$line")
        fi
        if [[ -z "$value" ]]; then
            verdict="no figure"
        elif [[ "$test" == - ]]; then
            verdict="-"
        elif awk -v v="$value" "BEGIN { exit !($test) }"; then
            verdict=ok
        else
            verdict=FAIL
        fi
        printf '  %-62s %10s   %s\n' "$goal" "${value:--}" "$verdict"
    done <<<"$figures_table"
}

# ---- the load and the priority ----
stress_pid=
stop_load() {
    if [[ -n "$stress_pid" ]]; then
        kill "$stress_pid" 2>/dev/null
        wait "$stress_pid" 2>/dev/null
        stress_pid=
    fi
}
trap stop_load EXIT
trap 'exit 143' TERM INT HUP
conditions="normal priority"
if $realtime; then
    if chrt -f 21 true 2>/dev/null; then
        # The benchmark at pptb's level, the virtual X server and the sound
        # server above it, as a lab gives them (docs/timing.md).
        export PPTB_BENCH_PRIORITY=realtime WITH_XVFB_PRIORITY=21 WITH_PULSE_PRIORITY=5
        conditions="real-time priority"
    else
        echo "pptb-bench: real-time priority is not allowed here (adduser USER pptb, then log in again): normal priority"
    fi
fi
if $load; then
    if command -v stress-ng >/dev/null 2>&1; then
        stress-ng --cpu "$(nproc)" --timeout "${limit}s" --quiet &
        stress_pid=$!
        conditions+=", beside stress-ng --cpu $(nproc)"
        sleep 1
    else
        echo "pptb-bench: stress-ng is not installed: no load"
    fi
fi

# ---- the run ----
start=$(date +%s)
total=0
for i in "${!names[@]}"; do total=$((total + $(part_seconds "$i"))); done
echo "pptb-bench: the station's timing check ($($quick && echo quick || echo full), ${#names[@]} parts, ${conditions}, about $(((total + 59) / 60)) min, at most ${limit} s)"
echo "  (figures of a machine busy with other work are noisier; docs/timing.md gives the measured ones)"
summary=()
left=$total
for i in "${!names[@]}"; do
    seconds=$(part_seconds "$i")
    now=$(date +%s)
    remaining=$((limit - (now - start)))
    echo
    echo "[part $((i + 1)) of ${#names[@]}: ${names[$i]}, about ${left} s left]"
    left=$((left - seconds))
    if [[ $remaining -lt $((seconds < 10 ? seconds : 10)) ]]; then
        echo "  (skipped: the time limit of ${limit} s is reached)"
        summary+=("  ${names[$i]}: skipped, out of time")
        continue
    fi
    # A part gets twice its time, within what is left.
    budget=$((seconds * 2 + 10))
    [[ $budget -gt $remaining ]] && budget=$remaining
    output=$(run_part "$i" "$budget")
    status=$?
    sed 's/^/  | /' <<<"$output"
    if [[ $status -eq 77 ]]; then
        summary+=("  ${names[$i]}: not run here")
        continue
    fi
    [[ $status -eq 124 || $status -eq 137 ]] && echo "  (stopped after its limit of ${budget} s)"
    [[ $status -ne 0 && $status -ne 124 && $status -ne 137 ]] && echo "  (ended with exit code $status)"
    figures=$(verdicts "${names[$i]}" "$output")
    [[ -z "$figures" ]] && continue
    echo "$figures"
    summary+=("$figures")
done
echo
echo "pptb-bench: the figures, each with its goal and verdict"
printf '  %-62s %10s   %s\n' "figure and goal" "value" "verdict"
for s in "${summary[@]}"; do echo "$s"; done
failed=$(printf '%s\n' "${summary[@]}" | grep -c ' FAIL$')
echo "pptb-bench: ${failed} figure(s) missed their goal; $(($(date +%s) - start)) s"
[[ $failed -eq 0 ]]
