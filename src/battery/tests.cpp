/*
 * Hands control to the test function of a test_id; a value outside the five cases runs nothing.
 */
#include "battery/tests.h"

void run_test(test_id test) {
    switch (test) {
    case test_id::shades: shade_test(); return;
    case test_id::speed: speed_test(); return;
    case test_id::pitch: pitch_test(); return;
    case test_id::colour_reaction: colour_rt_test(); return;
    case test_id::sound_reaction: sound_rt_test(); return;
    }
}
