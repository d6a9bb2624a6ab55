#include "platform/platform.h"

#include "platform/input_news.h"
#include "platform/key_clock.h"
#include "platform/poll.h"
#include "platform/present.h"

// Each unit of the front keeps its state in a record or two of default
// values, and its reset sets them back with `= {}`; here they all are, in
// the front's order from the bottom up (poll.cpp).
void platform_reset() {
    input_news_reset();
    key_clock_reset();
    clock_reset();
    keyboard_reset();
    mouse_reset_state();
    frame_record_reset();
    present_reset();
    poll_reset();
    tone_reset();
    graphics_reset();  // with font 3 and the registered driver
    files_reset();
}
