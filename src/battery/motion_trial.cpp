#include "battery/motion_trial.h"

#include "input/response.h"
#include "input/trigger.h"
#include "platform/platform.h"
#include "settings/settings_tables.h"

constexpr int centre_x = 320;
constexpr int centre_y = 200;
constexpr int largest_half_side = 64;
constexpr int32_t hundredths_per_day = 24 * 360000;

int32_t time_of_day_hundredths() { return time_of_day_hundredths_at(clock_us()); }

int32_t time_of_day_hundredths_at(uint64_t at_us) {
    uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
    get_time_at(at_us, hour, minute, second, hundredths);
    return int32_t(hour) * 360000 + int32_t(minute) * 6000 + int32_t(second) * 100 + int32_t(hundredths);
}

namespace {

// Takes a look's key into the answer: true when one was down.
bool answered(motion_answer& a) {
    const key_look look = poll_choice();
    if (!look.down) return false;
    a.choice = look.choice;
    a.seen_us = look.seen_us;
    return true;
}

}  // namespace

motion_answer motion_trial(bool demo, int16_t speed, uint8_t setting) {
    motion_answer a;
    int h = 1;
    const int colour = stimulus_colours[1];
    set_rgb_palette(colour, speed_settings[setting].red, speed_settings[setting].green,
                    speed_settings[setting].blue);
    set_palette(colour, colour);
    set_color(colour);
    set_fill_style(solid_fill, 0);  // for the erasing below
    unsigned step_delay = speed_settings[setting].step_delay[speed - 1];

    // The growth and the time run from the trigger, timed just before it
    // goes out: a program held up after the lines rose starts neither late.
    // The steps keep their times from here, however late the program wakes
    // during them.
    a.onset_us = clock_us();
    trigger_high();
    int32_t start = time_of_day_hundredths_at(a.onset_us);
    restart_delay_chain_at(a.onset_us);
    // The outlines are never erased: they add up to a solid square (the
    // centre pixel stays black).
    while (h <= largest_half_side) {
        delay(step_delay);
        rectangle(centre_x - h, centre_y - h, centre_x + h, centre_y + h);
        ++h;
        if (answered(a)) break;
    }
    if (!demo) {
        bar(250, 100, 400, 300);
        if (a.choice == 2) {
            while (!answered(a)) {
            }
        }
    }
    int32_t end = time_of_day_hundredths();
    trigger_low();

    // The time of day starts again from 0 at midnight; a trial that runs
    // across it still lasts end - start of a day's hundredths.
    int32_t elapsed = end - start;
    if (elapsed < 0) elapsed += hundredths_per_day;
    a.count = elapsed;
    return a;
}
