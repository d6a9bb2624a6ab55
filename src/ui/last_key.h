// The key last read by a screen; 0 when none was waiting.
#pragma once

#include <cstdint>

extern uint8_t last_key;

constexpr uint8_t key_esc = 27;
constexpr uint8_t key_enter = 13;
constexpr uint8_t key_backspace = 8;

// One pass of a screen loop: last_key := 0, then the next key if one waits.
void take_last_key();
