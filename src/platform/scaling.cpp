#include "platform/scaling.h"

#include <algorithm>

#include "platform/picture.h"

picture_place place_picture(int screen_w, int screen_h, bool fit) {
    picture_place p;
    if (screen_w <= 0 || screen_h <= 0) return p;
    const int k = std::min(screen_w / screen_width, screen_h / screen_height);
    if (!fit && k >= 1) {
        p.factor = k;
        p.width = screen_width * k;
        p.height = screen_height * k;
    } else if (static_cast<long long>(screen_w) * screen_height <= static_cast<long long>(screen_h) * screen_width) {
        // As wide as the screen, or as high: whichever runs out first.
        p.width = screen_w;
        p.height = static_cast<int>(static_cast<long long>(screen_w) * screen_height / screen_width);
        p.factor = p.width == screen_width * k && p.height == screen_height * k ? k : 0;
    } else {
        p.height = screen_h;
        p.width = static_cast<int>(static_cast<long long>(screen_h) * screen_width / screen_height);
        p.factor = p.width == screen_width * k && p.height == screen_height * k ? k : 0;
    }
    p.width = std::max(p.width, 1);
    p.height = std::max(p.height, 1);
    p.x = (screen_w - p.width) / 2;
    p.y = (screen_h - p.height) / 2;
    return p;
}

// The renderer stretches the picture's n pixels over `length` screen pixels
// by nearest neighbour: screen pixel i shows program pixel i * n / length,
// rounded down. With a whole factor that is exact; otherwise a renderer may
// round the edges between two program pixels the other way, by one screen
// pixel.
static int to_program(int s, int origin, int length, int n) {
    const long long i = std::clamp<long long>(s - origin, 0, length - 1);
    return static_cast<int>(std::min<long long>(i * n / length, n - 1));
}

void screen_to_picture(const picture_place& place, int sx, int sy, int& x, int& y) {
    x = to_program(sx, place.x, place.width, screen_width);
    y = to_program(sy, place.y, place.height, screen_height);
}
