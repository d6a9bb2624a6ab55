#!/usr/bin/env bash
# Starts pptb in the lab directory (lab/ beside this checkout, or $PPTB_LAB),
# where its register, export and settings files live. The lab gets the
# example settings files that it lacks first (pptb --new-lab, which never
# writes over a file), so that the first test shows and sounds something.
#   tools/run_lab.sh PPTB    PPTB: an installed program (bin/pptb beside
#                            its share/pptb, as make run installs it)
set -euo pipefail
program=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
lab=${PPTB_LAB:-$top/lab}
"$program" --new-lab "$lab"
cd "$lab"
exec "$program"
