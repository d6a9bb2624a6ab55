#!/usr/bin/env bash
# Runs one fuzz target from its committed seeds without changing them.
#   run_fuzz.sh TARGET SEEDS ARTIFACTS [WORK] [libFuzzer options]
# New inputs go to WORK (kept, so that long runs build on each other) or to a
# scratch directory removed afterwards; an input that finds a fault is saved
# in ARTIFACTS as <target>-crash-<hash> (or -leak-, -timeout-, -oom-).
set -euo pipefail

# The targets change directory: every path absolute.
target=$(realpath "$1") seeds=$(realpath -m "$2") artifacts=$(realpath -m "$3")
shift 3
work=
if [[ $# -gt 0 && $1 != -* ]]; then
    work=$(realpath -m "$1")
    shift
fi

if [[ -z $work ]]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/pptb-fuzz-corpus-XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work" "$artifacts"
[[ -d $seeds ]] || { echo "run_fuzz.sh: no seeds in $seeds" >&2; exit 2; }

"$target" -artifact_prefix="$artifacts/$(basename "$target")-" -print_final_stats=1 "$@" "$work" "$seeds"
