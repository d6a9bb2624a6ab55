#include "platform/platform.h"

#include "platform/input_news.h"
#include "platform/poll.h"
#include "platform/present.h"
#include "platform/screen.h"

void platform_reset() {
    graphics_reset();
    keyboard_reset();
    mouse_reset_state();
    input_news_reset();
    clock_reset();
    tone_reset();
    frame_record_reset();
    present_reset();
    poll_reset();
    files_reset();
}
