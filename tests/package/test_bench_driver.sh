#!/usr/bin/env bash
# pptb-bench (bench/pptb_bench.sh) around benchmark programs that print
# known figures: each figure with its goal and verdict, the progress, the
# exit code, the time limit of a part and of the whole check, and its
# arguments. The programs are stand-ins in a build directory of its own;
# DISPLAY is set, so no X server is started.
#   test_bench_driver.sh SOURCE WORK
set -u
source_dir=$1
work=$2
driver=$source_dir/bench/pptb_bench.sh
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
rm -rf "$work" && mkdir -p "$work/build/bench"
# Each stand-in prints what the real one prints, in its format;
# FAKE_<NAME>=slow makes it hang, =bad gives figures that miss the goal,
# =none no figure at all.
stand_in() {
    local name=$1 text=$2
    cat >"$work/build/bench/$name" <<EOF
#!/usr/bin/env bash
mode=\${FAKE_${name#bench_}:-}
[[ "\$mode" == slow ]] && exec sleep 300
[[ "\$mode" == none ]] && { echo "nothing measured"; exit 0; }
echo "$name \$*"
$text
EOF
    chmod +x "$work/build/bench/$name"
}
stand_in bench_delay_drift 'd=$([[ "$mode" == bad ]] && echo +1.250 || echo +0.006)
echo "  no screen:     10000 x delay(1) = 10000.006 ms, drift $d ms"
echo "  screen open:   10000 x delay(1) = 9999.921 ms, drift -0.079 ms"'
stand_in bench_present 'echo "  present of a full-screen fill:       min +0.150, median +0.297, p99 +5.059, max +9.369 ms (300)"
echo "  trigger write to the frame'"'"'s onset:  min +0.031, median +0.053, p99 +0.111, max +0.191 ms (300)"'
stand_in bench_speed_growth 'echo "  growth of 64 steps:                  min +640.041, median +640.058, p99 +645.463, max +646.041 ms (20)"'
stand_in bench_idle_cpu 'c=$([[ "$mode" == bad ]] && echo 7.5 || echo 3.3)
echo "  2.00 s: CPU $c % of one core (the polling thread alone 2.4 %), 0.22 passes per ms"'
stand_in bench_loopback 'echo "  heard - played by the server'"'"'s reports: min -0.24, median -0.20, p99 -0.16, max -0.16 ms"'
stand_in bench_rt_robot 'echo "  wait_both_hands, left hand:          min +0.120, median +0.480, p99 +1.210, max +1.300 ms (60)"
echo "  keys timed by: taken-in"'
# The same figure in each lab: each row takes the one of its own lab.
stand_in bench_data_tool 'for lab in 50000:44 100000:78 400000:$([[ "$mode" == bad ]] && echo 612 || echo 286); do
    echo "  lab: ${lab%:*} visits, 1 trial rows, trials.csv 1 MB"
    echo "  report (the lab'"'"'s overview), peak memory     min 1.000, median ${lab#*:}.000, p99 1.000, max 1.000 MB (1)"
done'
for name in bench_sound_onset bench_append_visit bench_program bench_rt_program; do
    stand_in "$name" 'true'
done

run() {
    DISPLAY=:none "$driver" --build "$work/build" "$@" >"$work/out" 2>&1
    status=$?
    out=$(cat "$work/out")
}
has() { grep -qF -- "$1" <<<"$out" || fail "$2: no \"$1\" in:"$'\n'"$out"; }
lacks() { ! grep -qF -- "$1" <<<"$out" || fail "$2: \"$1\" in:"$'\n'"$out"; }
figure() {  # the table's line of a goal: its value and verdict
    grep -F -- "$1" <<<"$out" | tail -n 1 | awk '{ print $(NF - 1), $NF }'
}
parts=(--part delay_drift --part present --part speed_growth --part idle_cpu --part loopback)

# All goals met: every figure with its verdict, exit 0; the loopback needs
# its cable.
run "${parts[@]}"
[[ $status -eq 0 ]] || fail "all goals met: exit $status"$'\n'"$out"
[[ "$(figure "drift within 1 ms over 10000 x delay(1), no screen")" == "+0.006 ok" ]] || fail "drift: $(figure drift)"
[[ "$(figure "full-screen present, median under 1 ms")" == "+0.297 ok" ]] || fail "present: $out"
[[ "$(figure "trigger write to the frame's onset, median")" == "+0.053 -" ]] || fail "a figure without a goal: $out"
[[ "$(figure "speed square growth, longest 640 ms +- 1%")" == "+646.041 ok" ]] || fail "growth: $out"
[[ "$(figure "idle polling loop, under 5% of one core")" == "3.3 ok" ]] || fail "idle: $out"
has "[part 1 of 5: delay_drift, about 70 s left]" "progress"
has "[part 4 of 5: idle_cpu, about 5 s left]" "progress"
has "bench_delay_drift --window" "the part's command"
has "loopback: not run here" "no cable"
has "pptb-bench: 0 figure(s) missed their goal" "the summary"

# Goals missed: FAIL, exit 1; a program that printed no figure says so.
FAKE_delay_drift=bad FAKE_idle_cpu=bad FAKE_present=none run "${parts[@]}"
[[ $status -eq 1 ]] || fail "goals missed: exit $status"
[[ "$(figure "drift within 1 ms over 10000 x delay(1), no screen")" == "+1.250 FAIL" ]] || fail "drift missed: $out"
[[ "$(figure "idle polling loop, under 5% of one core")" == "7.5 FAIL" ]] || fail "idle missed: $out"
[[ "$(figure "full-screen present, median under 1 ms")" == "no figure" ]] || fail "no figure: $out"
has "pptb-bench: 2 figure(s) missed their goal" "the summary of misses"

# A word for a figure (the key clock); a figure found after its heading.
run --part rt_error --part data_tool
[[ "$(figure "RT error: the clock that timed the keys")" == "taken-in -" ]] || fail "key clock: $out"
[[ "$(figure "RT error, left hand, p99 within 2 ms")" == "+1.210 ok" ]] || fail "rt error: $out"
[[ "$(figure "pptb-data report (overview), 100,000 visits, peak MB")" == "78.000 -" ]] || fail "after a heading: $out"
[[ "$(figure "pptb-data report (overview), 400,000 visits, under 500 MB")" == "286.000 ok" ]] || fail "after a heading: $out"
[[ "$(figure "pptb-data merge, 400,000 visits, under 500 MB")" == "no figure" ]] || fail "none after its heading: $out"
FAKE_data_tool=bad run --part data_tool
[[ "$(figure "pptb-data report (overview), 400,000 visits, under 500 MB")" == "612.000 FAIL" ]] || fail "after a heading, missed: $out"

# The loopback with its devices.
run --part loopback --loopback alsa_input.x alsa_output.x
has "bench_loopback alsa_input.x alsa_output.x" "the loopback's devices"
[[ "$(figure "loopback: heard - played, median")" == "-0.20 -" ]] || fail "loopback figure: $out"

# A part that hangs is stopped at the whole check's limit, and what comes
# after it is skipped; the check ends in its time.
start=$(date +%s)
FAKE_present=slow run "${parts[@]}" --limit 12
took=$(($(date +%s) - start))
[[ $took -le 25 ]] || fail "a check of 12 s took $took s"
has "(stopped after its limit of" "the hanging part"
has "(skipped: the time limit of 12 s is reached)" "the parts after it"

# Quick and full: the parts each runs; the source tree's own only from a
# build directory.
quick=$("$driver" --build "$work/build" --quick --list | tr '\n' ' ')
[[ "$quick" == "delay_drift present speed_growth idle_cpu sound_lead sound_alsa loopback " ]] || fail "quick parts: $quick"
full=$("$driver" --build "$work/build" --list | tr '\n' ' ')
[[ "$full" == *" rt_error "* && "$full" == *" data_tool "* && "$full" == *" push "* ]] || fail "full parts: $full"
[[ "$full" == *" sound_sdl_pulse sound_sdl_alsa sound_pipewire "* ]] || fail "full parts: $full"

# Bad arguments.
for args in "--frobnicate" "--limit soon" "--part nothing" "--loopback only-a-source"; do
    read -r -a words <<<"$args"
    run "${words[@]}"
    [[ $status -eq 2 ]] || fail "pptb-bench $args: exit $status"
done

[[ $failures -eq 0 ]] && echo "pptb-bench around stand-in programs: all checks passed"
[[ $failures -eq 0 ]]
