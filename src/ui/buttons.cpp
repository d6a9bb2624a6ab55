// Buttons: drawing, the pressed and released looks, and the click test.
#include "ui/buttons.h"

#include <vector>

#include "platform/platform.h"
#include "ui/mouse.h"

static constexpr std::size_t caption_limit = 50;

void draw_button(int x, int y, int w, int h, const std::string& caption, uint8_t fill_colour,
                 uint8_t text_colour, uint8_t split) {
    std::string text = caption.substr(0, caption_limit);
    set_fill_style(solid_fill, fill_colour);
    bar(x, y, x + w, y + h);
    set_color(0);
    rectangle(x, y, x + w, y + h);
    // Dark corners round the black outline off.
    put_pixel(x, y, 8);
    put_pixel(x, y + h, 8);
    put_pixel(x + w, y, 8);
    put_pixel(x + w, y + h, 8);
    // Raised bevel; the top highlight stops two pixels short of the shadow.
    set_color(15);
    line(x + 1, y + 1, x + w - 3, y + 1);
    line(x + 1, y + 1, x + 1, y + h - 1);
    set_color(8);
    line(x + w - 1, y + 1, x + w - 1, y + h - 1);
    line(x + 1, y + h - 1, x + w - 1, y + h - 1);
    set_text_justify(center_text, center_text);
    set_color(text_colour);
    // The centre halves width and height as 16-bit words without sign.
    int cx = x + (static_cast<uint16_t>(w) >> 1);
    int cy = y + (static_cast<uint16_t>(h) >> 1);
    if (split == 0) {
        out_text_xy(cx, cy + 1, text);
    } else {
        std::size_t cut = split - 1u;
        out_text_xy(cx, cy - 4, text.substr(0, cut));
        out_text_xy(cx, cy + 6, cut < text.size() ? text.substr(cut) : std::string());
    }
}

// Moves the face of a button by one pixel as a picture: the part
// (x1, y1)-(x2, y2) is put back at (to_x, to_y). The scratch block is as
// large as the whole button's picture and lives only during the move.
static void move_face(int x, int y, int w, int h, int x1, int y1, int x2, int y2, int to_x,
                      int to_y) {
    unsigned size = image_size(x, y, x + w, y + h);
    if (max_avail() < size) {
        halt_with_message("V\x84he m\x84lu !", 0);
    }
    std::vector<uint8_t> block(size);
    mouse_cursor(false);
    get_image(x1, y1, x2, y2, block.data());
    put_image(to_x, to_y, block.data(), copy_put);
}

// Draws the four bevel lines: top and left in one colour, right and bottom
// in the other.
static void draw_bevel(int x, int y, int w, int h, int top_left_colour, int bottom_right_colour) {
    set_color(top_left_colour);
    line(x + 1, y + 1, x + w - 3, y + 1);
    line(x + 1, y + 1, x + 1, y + h - 1);
    set_color(bottom_right_colour);
    line(x + w - 1, y + 1, x + w - 1, y + h - 1);
    line(x + 1, y + h - 1, x + w - 1, y + h - 1);
}

void draw_button_pressed(int x, int y, int w, int h) {
    move_face(x, y, w, h, x + 2, y + 2, x + w - 3, y + h - 3, x + 3, y + 3);
    draw_bevel(x, y, w, h, 8, 15);
    mouse_cursor(true);
}

void draw_button_released(int x, int y, int w, int h) {
    move_face(x, y, w, h, x + 3, y + 3, x + w - 2, y + h - 2, x + 2, y + 2);
    draw_bevel(x, y, w, h, 15, 8);
    mouse_cursor(true);
}

// True when (px, py) lies strictly inside the corners, compared as words
// the way mouse_in_area compares them.
static bool strictly_inside(uint16_t px, uint16_t py, uint16_t x1, uint16_t y1, uint16_t x2,
                            uint16_t y2) {
    return x1 < px && px < x2 && y1 < py && py < y2;
}

// Click rules. "Inside" is strictly inside the outline; a press is the
// status word equal to the mask (the left button alone). Where the mask's
// button went down and where it came up decide, as the press and release
// information give them, not where the pointer is when the program looks.
//
//   at the call                        | while the press lasts             | answer | button ends
//   -----------------------------------+-----------------------------------+--------+------------
//   no press (none, right, both down)  | -                                 | false  | untouched
//   press began outside or on outline  | (moved over the button or not)    | false  | untouched
//   press inside                       | all buttons up inside             | true   | raised
//   press inside                       | out (pops up), back (sinks), up   | true   | raised
//   press inside                       | all buttons up outside            | false  | raised
//   press inside                       | up inside, pointer then out       | true   | raised
//   press inside                       | up outside, pointer then in       | false  | raised
//   press inside                       | right added and let go, then up   | true   | raised
//   press inside                       | left up, then right up inside     | true   | raised
//   press inside                       | left up inside, right up outside  | false  | raised
//
// Once a press over the button has begun, the routine keeps control until
// every button is up; the look follows the pointer in and out.
bool button_clicked(int x, int y, int w, int h, uint16_t mask) {
    int x2 = x + w;
    int y2 = y + h;
    read_mouse(input_state.mouse_buttons, input_state.mouse_x, input_state.mouse_y);
    if (input_state.mouse_buttons != mask) return false;
    uint16_t count = 0;
    uint16_t place_x = 0;
    uint16_t place_y = 0;
    if (!mouse_pressed(mask, count, place_x, place_y)) return false;
    // Where the button went down decides, as the driver's press information
    // gives it: a press dragged in from outside is not a click of this
    // button, and a press inside is one even when the pointer has left by
    // the time a busy program looks. The look then follows the pointer.
    if (!strictly_inside(place_x, place_y, x, y, x2, y2)) return false;
    draw_button_pressed(x, y, w, h);
    bool sunken = true;
    do {
        if (mouse_in_area(x, y, x2, y2) && !sunken) {
            draw_button_pressed(x, y, w, h);
            sunken = true;
        }
        if (!mouse_in_area(x, y, x2, y2) && sunken) {
            draw_button_released(x, y, w, h);
            sunken = false;
        }
    } while (!mouse_released(mask, count, place_x, place_y));
    // When the mask's button came up with the last reading, its place
    // decides; when another button was the last to come up, the pointer's.
    bool inside = count > 0 ? strictly_inside(place_x, place_y, x, y, x2, y2) : sunken;
    if (sunken) draw_button_released(x, y, w, h);
    return inside;
}
