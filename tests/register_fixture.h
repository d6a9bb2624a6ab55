// The person register's screens on a fresh simulated machine: graphics and
// the mouse up, the main menu drawn, current_person all zero.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "register/person_browser.h"
#include "register/person_form.h"
#include "register/person_menu.h"
#include "register/current_person.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

class register_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        fresh_menu();
    }

    using bytes = std::vector<uint8_t>;

    // The button of either warning window.
    static constexpr int warning_button_x = 290, warning_button_y = 160;

    // Graphics and the mouse up and the main menu drawn on a fresh machine.
    void fresh_menu() {
        start({});
        init_graphics();
        init_mouse();
        draw_main_menu();
    }

    // The frame that `draw` leaves over the bare main menu of a fresh
    // machine; the machine is fresh again afterwards. current_person stays.
    template <class F>
    bytes reference(F&& draw) {
        const person_record kept = current_person;
        fresh_menu();
        draw();
        bytes frame = sim_frame();
        fresh_menu();
        current_person = kept;
        return frame;
    }

    static bytes file_bytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void write_records(const std::vector<person_record>& records) {
        std::ofstream out("people.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(records.data()),
                  static_cast<std::streamsize>(records.size() * sizeof(person_record)));
    }

    // A stored visit with recognisable fields.
    static person_record stored(const std::string& name, int16_t visit_no = 1, uint8_t age = 30) {
        person_record r{};
        set_counted_text(r.name, name);
        set_counted_text(r.group, "G-" + name);
        r.age = age;
        r.gender = 1;
        r.year = 2001;
        r.month = 2;
        r.day = 3;
        r.visit_no = visit_no;
        r.shade_results[1].score = 7;
        r.shade_results[1].time = to_real6(0.5);
        r.rt_sound_results[2].right_time = to_real6(0.25);
        return r;
    }

    // The warning window's area of a frame.
    static bytes warning_area(const bytes& frame) { return region(frame, 200, 80, 380, 180); }

    // The warning window's area while `warn` shows it.
    bytes warning_shown(void (*warn)()) {
        const person_record kept = current_person;
        fresh_menu();
        bytes during;
        sim_inspect(100, [&] { during = sim_frame(); });
        sim_click(200, warning_button_x, warning_button_y);
        warn();
        fresh_menu();
        current_person = kept;
        return warning_area(during);
    }

    // The pixels of (x1, y1)-(x2, y2) of a frame, row by row.
    static bytes region(const bytes& frame, int x1, int y1, int x2, int y2) {
        bytes r;
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) r.push_back(frame[static_cast<size_t>(y * screen_width + x)]);
        }
        return r;
    }

    // How many pixels of (x1, y1)-(x2, y2) have the colour.
    static int pixels_of_colour(const bytes& frame, int x1, int y1, int x2, int y2, uint8_t colour) {
        int n = 0;
        for (uint8_t p : region(frame, x1, y1, x2, y2)) n += p == colour;
        return n;
    }
};
