// Where the 640x480 picture lies on a screen of another size, and which
// program pixel a point of that screen shows. Whole scaling (the default)
// draws every program pixel as a k x k block, k the largest whole factor
// that fits, centred on black; fit scaling fills the screen with the aspect
// kept. A screen smaller than the picture gets it shrunk as in fit.
#pragma once

struct picture_place {
    int x = 0, y = 0;            // top left of the picture on the screen
    int width = 640, height = 480;
    int factor = 1;              // the whole factor, 0 when not whole
};

picture_place place_picture(int screen_w, int screen_h, bool fit);

// The program pixel shown at screen point (sx, sy); a point outside the
// picture gives the nearest pixel on its edge. Exact with a whole factor;
// with fit, edges between program pixels may lie one screen pixel off.
void screen_to_picture(const picture_place& place, int sx, int sy, int& x, int& y);
