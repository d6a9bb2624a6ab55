// The type-ahead buffer and the SHIFT flags.
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/input_news.h"

namespace {
struct key_entry {
    uint8_t character;  // 0 for an extended key
    uint8_t scan;
};
struct keyboard_record {
    key_entry buffer[key_buffer_size] = {};
    int head = 0;  // next entry to read
    int count = 0;
    bool scan_pending = false;  // the scan code of an extended key is next
    uint8_t pending_scan = 0;
    uint8_t shift_state = 0;
    uint8_t shift_latched = 0;       // pressed since the program last waited
    uint64_t pressed_at_us[8] = {};  // by the flag's bit
    uint8_t pressed_stamped = 0;     // flags whose press time is the display server's
};
keyboard_record keys;
int bit_of(uint8_t flag) { return __builtin_ctz(static_cast<unsigned>(flag) | 0x100u); }
}  // namespace

static void put(uint8_t character, uint8_t scan) {
    note_input();
    if (keys.count == key_buffer_size) return;  // full: the key is lost, as on a PC
    keys.buffer[(keys.head + keys.count) % key_buffer_size] = {character, scan};
    ++keys.count;
}

void keyboard_put_char(uint8_t cp437) { put(cp437, 0); }
void keyboard_put_extended(uint8_t scan) { put(0, scan); }

void keyboard_set_shift(uint8_t flag, bool down, uint64_t stamped_us) {
    note_input();
    if (down) {
        if (!(keys.shift_state & flag) && bit_of(flag) < 8) {
            keys.pressed_at_us[bit_of(flag)] = stamped_us != 0 ? stamped_us : backend_now_us();
            if (stamped_us != 0) keys.pressed_stamped |= flag;
            else keys.pressed_stamped &= static_cast<uint8_t>(~flag);
        }
        keys.shift_state |= flag;
        keys.shift_latched |= flag;
    } else {
        keys.shift_state &= static_cast<uint8_t>(~flag);
    }
}

void keyboard_clear_latches() { keys.shift_latched = 0; }

uint64_t shift_pressed_at_us(uint8_t flag) { return bit_of(flag) < 8 ? keys.pressed_at_us[bit_of(flag)] : 0; }

bool shift_press_stamped(uint8_t flag) { return (keys.pressed_stamped & flag) != 0; }

bool keyboard_has_key() { return keys.scan_pending || keys.count > 0; }

uint8_t keyboard_take_byte() {
    if (keys.scan_pending) {
        keys.scan_pending = false;
        return keys.pending_scan;
    }
    key_entry e = keys.buffer[keys.head];
    keys.head = (keys.head + 1) % key_buffer_size;
    --keys.count;
    if (e.character == 0) {
        keys.scan_pending = true;
        keys.pending_scan = e.scan;
    }
    return e.character;
}

uint8_t keyboard_shift_state() { return static_cast<uint8_t>(keys.shift_state | keys.shift_latched); }

void keyboard_reset() { keys = {}; }
