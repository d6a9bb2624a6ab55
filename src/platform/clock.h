// Time: a millisecond delay that does not drift, the time of day and the
// date, and the pseudo-random generator.
#pragma once

#include <cstdint>

// Consecutive delays chain their deadlines, so N delays of 1 ms last N ms.
void delay(unsigned ms);
// Time of day from a monotonic clock (it never jumps back).
void get_time(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
void get_date(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week);
void randomize();
int random(int n);  // uniform 0..n-1; 0 when n <= 0

void clock_reset();
// Next delay starts from now (after drawing has been shown).
void restart_delay_chain();
void random_seed(uint64_t seed);
