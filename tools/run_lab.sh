#!/usr/bin/env bash
# Starts pptb in the lab directory (lab/ beside this checkout, or $PPTB_LAB),
# where its register, export and settings files live, with the font file of
# the program beside them.
set -euo pipefail
program=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
lab=${PPTB_LAB:-$top/lab}
mkdir -p "$lab"
cp -u "$(dirname "$program")/sans.jhf" "$lab/sans.jhf"
cd "$lab"
exec "$program"
