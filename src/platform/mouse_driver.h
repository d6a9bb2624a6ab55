// The mouse driver: presence, the pointer with its show/hide nesting counter,
// position in screen pixels, the button status word, press and release
// information.
// The pointer is drawn by the machine over the frame, never into it.
#pragma once

#include <cstdint>

constexpr uint16_t mouse_left_button = 1;
constexpr uint16_t mouse_right_button = 2;
constexpr uint16_t mouse_middle_button = 4;

// The driver's reset, status, press and release information take fresh
// input first (program_calls.h); showing and hiding the pointer do not.
void mouse_driver_show();
void mouse_driver_hide();
bool mouse_pointer_visible();
int mouse_pointer_x();
int mouse_pointer_y();

// Fed by the backends.
void mouse_set_present(bool present);
void mouse_moved(int x, int y);
void mouse_button(uint16_t button_bit, bool down);
void mouse_reset_state();

// The heartbeat's side (poll.cpp, program_calls.cpp).
// The driver's reset: true, with the pointer hidden and the counts at 0,
// when a mouse is present.
bool mouse_restart(uint16_t& button_count);
// The status word as the program sees it and the pointer's place.
void mouse_status(uint16_t& status, uint16_t& x, uint16_t& y);
// The status word and one button's count and place of presses or of
// releases since the last such call; the count starts again at 0.
void mouse_take_information(uint16_t button, bool of_releases, uint16_t& status, uint16_t& count,
                            uint16_t& x, uint16_t& y);
// The mouse shows its button changes in order, one per button and poll
// (mouse_show_changes); a change shown holds the next back for some polls,
// or until the program makes a timed wait (mouse_end_holds) or asks for
// release information.
void mouse_show_changes();
void mouse_end_holds();
