// News for the heartbeat: a count of the input that the keyboard and the
// mouse driver have taken in (a key, a SHIFT change, a mouse move or
// button), so the poll and the present can tell whether any came since they
// last looked. Internal to the front.
#pragma once

#include <cstdint>

// A device took in a piece of input.
void note_input();
// The pieces taken in since the start.
uint64_t input_news_count();
void input_news_reset();
