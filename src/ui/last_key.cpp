/*
 * Polls the keyboard without waiting, so a screen loop keeps running between keys.
 */
#include "ui/last_key.h"

#include "platform/platform.h"

uint8_t last_key = 0;

void take_last_key() {
    last_key = 0;
    if (key_pressed()) last_key = read_key();
}
