#!/usr/bin/env bash
# Starts pptb in the lab directory (lab/ beside this checkout, or $PPTB_LAB),
# where its register, export and settings files live, with the font file of
# the program beside them. A lab without any settings file gets the example
# settings first, so that the first test shows and sounds something.
set -euo pipefail
program=$(realpath "$1")
bin=$(dirname "$program")
top=$(cd "$(dirname "$0")/.." && pwd)
lab=${PPTB_LAB:-$top/lab}
mkdir -p "$lab"
cp -u "$bin/sans.jhf" "$lab/sans.jhf"
cd "$lab"
if [[ ! -e colors.dat && ! -e color.dat && ! -e sounds.dat && ! -e sound.dat && ! -e speed.dat ]]; then
    echo "pptb: writing the example settings into $lab (see docs/lab.md)"
    "$bin/pptb_example_settings"
fi
exec "$program"
