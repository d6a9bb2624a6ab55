#!/bin/bash
# Runs every test of pptb_tests in one process, in a shuffled order, so that
# a test that leans on what an earlier one left behind fails. The seed is
# printed; PPTB_TEST_SEED=N repeats an order (1..99999).
#   tests/run_shuffled.sh build/test/tests/pptb_tests [gtest options]
set -u
program=$1
shift
seed=${PPTB_TEST_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}
echo "pptb_tests shuffled with seed $seed; repeat with PPTB_TEST_SEED=$seed ctest -R pptb_tests_shuffled"
echo "  or: $program --gtest_shuffle --gtest_random_seed=$seed"
"$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 "$@"
status=$?
[ $status -eq 0 ] || echo "FAILED with seed $seed"
exit $status
