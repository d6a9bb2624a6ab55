#!/usr/bin/env bash
# The real program's whole colour reaction-time test (the real-window visit:
# three settings of twelve trials, answered by the robot) with the program at
# real-time priority and everything, X server included, on one core (CPU 0).
# It shows that no loop of the program spins at that priority: a spinning
# program would keep the X server from delivering the robot's keys.
#
#   tools/one_core_visit.sh BUILD_DIR   (a build with the tests, e.g. build/test)
#
# Exit code: the visit's; 77 when the station allows no real-time priority
# or taskset is missing.
set -u
build=${1:?usage: tools/one_core_visit.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v taskset >/dev/null 2>&1; then
    echo "one_core_visit: taskset is missing: skipped"
    exit 77
fi
if ! chrt -f 20 true 2>/dev/null; then
    echo "one_core_visit: real-time priority is not allowed here: skipped"
    exit 77
fi
PROGRAM_TEST_TIMEOUT=${PROGRAM_TEST_TIMEOUT:-240} taskset -c 0 "$here/../tests/real_window/run_program_test.sh" visit \
    "$build/pptb" "$build/pptb_screens" "$build/tests/real_window/real_window_program"
