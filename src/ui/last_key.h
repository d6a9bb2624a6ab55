// The key last read by a screen (input_state.last_key) and the keys that
// the screens name.
#pragma once

#include <cstdint>

#include "ui/input_state.h"

constexpr uint8_t key_esc = 27;
constexpr uint8_t key_enter = 13;
constexpr uint8_t key_backspace = 8;

// One pass of a screen loop: input_state.last_key := 0, then the next key if one waits.
void take_last_key();
