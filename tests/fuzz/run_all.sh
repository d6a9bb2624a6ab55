#!/usr/bin/env bash
# Runs every fuzz target built in DIR for SECONDS, JOBS at a time, each
# building on the inputs of earlier runs (DIR/corpus/<name>/); prints the
# executions of each and fails when any target found a fault. The logs are
# DIR/logs/<name>.log, an input that found a fault DIR/artifacts/.
#   run_all.sh DIR SECONDS JOBS
set -euo pipefail

dir=$(cd "$1" && pwd) seconds=$2 jobs=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir/logs" "$dir/corpus"

targets=()
for t in "$dir"/fuzz_*; do
    [[ -x $t && -f $t ]] && targets+=("$(basename "$t")")
done
[[ ${#targets[@]} -gt 0 ]] || { echo "run_all.sh: no fuzz targets in $dir" >&2; exit 2; }
echo "fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time"

export dir seconds here
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c '
    name=${1#fuzz_}
    if bash "$here/run_fuzz.sh" "$dir/$1" "$here/corpus/$name" "$dir/artifacts" "$dir/corpus/$name" \
        -max_total_time="$seconds" -timeout=30 >"$dir/logs/$name.log" 2>&1; then
        echo ok >"$dir/logs/$name.result"
    else
        echo FAULT >"$dir/logs/$name.result"
    fi' _ {}

failed=0
printf '%-20s %12s %8s  %s\n' target executions corpus result
for t in "${targets[@]}"; do
    name=${t#fuzz_}
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$name.log" | tail -1)
    inputs=$(find "$dir/corpus/$name" -type f | wc -l)
    result=$(cat "$dir/logs/$name.result")
    [[ $result == ok ]] || failed=1
    printf '%-20s %12s %8s  %s\n' "$name" "${runs:-?}" "$inputs" "$result"
done
[[ $failed -eq 0 ]] || { echo "faults found: see $dir/logs and $dir/artifacts" >&2; exit 1; }
