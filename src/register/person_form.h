// The Person window: its drawing, the check of its entries before they are
// accepted, and the two warning windows that answer an operator's mistake.
#pragma once

#include <string>

// The window and its fields, shared with the Person screen's loop.
constexpr int person_window_x = 205, person_window_y = 100, person_window_w = 230, person_window_h = 165;
constexpr int field_x = 220;
constexpr int name_field_y = 130, group_field_y = 160, age_field_y = 190;
constexpr int text_field_width = 25;  // name and group: 24 characters typed
constexpr int age_field_width = 4;    // 3 characters typed
// The window's three buttons, each 60 x 20.
constexpr int find_button_x = 220, look_button_x = 290, ok_button_x = 360;
constexpr int person_button_y = 220, person_button_w = 60, person_button_h = 20;

// Draws the Person window from current_person. An inactive button gets the
// red caption of a button that does not react at present.
void draw_person_form(bool find_inactive, bool look_inactive);
// The three fields as draw_person_form draws them, the age from age_text.
void draw_person_fields(const std::string& age_text);
// The age as the age field shows it: empty for 0.
std::string age_field_text(int age);
// Draws "*" inside the circle of the gender (1 male, else female) in
// colour 0 and erases the other mark in the window's body colour.
void draw_gender_mark(int gender);
// Draws the two gender circles again.
void draw_gender_circles();
// Draws the button, caption red when inactive, black when active.
void draw_person_button(int x, const char* caption, bool inactive);

// True when name and group are filled in and age_text is a whole number
// from 0 to 255, which becomes the age of current_person. Otherwise shows
// the warning of the first fault and answers false.
bool check_person(const std::string& age_text);

// "Missing Data!" with an OK button; waits for the click.
void warn_missing_data();
// "You entered the wrong age!" with a Yes button; waits for the click.
void warn_wrong_age();
