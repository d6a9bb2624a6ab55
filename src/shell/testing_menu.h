#pragma once
// The TESTING screen: one button per test, "All tests", and Table, which
// stores the visit and shows the results table on the way back to the main
// menu.

#include <cstdint>

// Test numbers of run_test.
constexpr uint8_t all_tests = 0;
constexpr uint8_t shade_test_number = 1;
constexpr uint8_t speed_test_number = 2;
constexpr uint8_t pitch_test_number = 3;
constexpr uint8_t colour_rt_test_number = 4;
constexpr uint8_t sound_rt_test_number = 5;

// Runs tests until Table; then stores the visit, shows the results table
// and returns with the main menu on the screen.
void testing_menu();
// The TESTING screen, pointer hidden while it is drawn.
void draw_testing_menu();
// Runs test n (1..5), all five in order for 0, nothing for other numbers.
void run_test(uint8_t n);
