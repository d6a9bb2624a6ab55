// The type-ahead buffer and the SHIFT flags.
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/input_news.h"

namespace {
struct key_entry {
    uint8_t character;  // 0 for an extended key
    uint8_t scan;
};
key_entry buffer[key_buffer_size];
int head = 0;   // next entry to read
int count = 0;
bool scan_pending = false;  // the scan code of an extended key is next
uint8_t pending_scan = 0;
uint8_t shift_state = 0;
uint8_t shift_latched = 0;  // pressed since the program last waited
uint64_t pressed_at_us[8] = {};  // by the flag's bit
int bit_of(uint8_t flag) { return __builtin_ctz(static_cast<unsigned>(flag) | 0x100u); }
}  // namespace

static void put(uint8_t character, uint8_t scan) {
    note_input();
    if (count == key_buffer_size) return;  // full: the key is lost, as on a PC
    buffer[(head + count) % key_buffer_size] = {character, scan};
    ++count;
}

void keyboard_put_char(uint8_t cp437) { put(cp437, 0); }
void keyboard_put_extended(uint8_t scan) { put(0, scan); }

void keyboard_set_shift(uint8_t flag, bool down) {
    note_input();
    if (down) {
        if (!(shift_state & flag) && bit_of(flag) < 8) pressed_at_us[bit_of(flag)] = backend_now_us();
        shift_state |= flag;
        shift_latched |= flag;
    } else {
        shift_state &= static_cast<uint8_t>(~flag);
    }
}

void keyboard_clear_latches() { shift_latched = 0; }

uint64_t shift_pressed_at_us(uint8_t flag) { return bit_of(flag) < 8 ? pressed_at_us[bit_of(flag)] : 0; }

bool keyboard_has_key() { return scan_pending || count > 0; }

uint8_t keyboard_take_byte() {
    if (scan_pending) {
        scan_pending = false;
        return pending_scan;
    }
    key_entry e = buffer[head];
    head = (head + 1) % key_buffer_size;
    --count;
    if (e.character == 0) {
        scan_pending = true;
        pending_scan = e.scan;
    }
    return e.character;
}

uint8_t keyboard_shift_state() { return static_cast<uint8_t>(shift_state | shift_latched); }

void keyboard_reset() {
    head = count = 0;
    scan_pending = false;
    pending_scan = 0;
    shift_state = shift_latched = 0;
    for (uint64_t& t : pressed_at_us) t = 0;
}
