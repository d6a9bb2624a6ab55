// Time: a millisecond delay that does not drift, the time of day and the
// date, and the pseudo-random generator.
#pragma once

#include <cstdint>

// The delay itself and the restarts of its chain run the heartbeat
// (program_calls.h); the chain's deadline is kept here.

// The monotonic clock of delay, in microseconds; the onset of a count.
uint64_t clock_us();
// A count of 1 ms steps from onset_us (where the chain was restarted), after
// one of its delay(1) and a look at the keys: the number of the step that has
// ended, as long as the look came at its end. When the program woke late (a
// busy machine) it is the millisecond since the onset that the look fell in,
// rounded up, and the next delay(1) ends at that millisecond's end: a count
// never falls behind the clock. Never less than count, the previous value.
int32_t count_caught_up(int32_t count, uint64_t onset_us);
// Time of day from a monotonic clock (it never jumps back).
void get_time(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
// The same at an earlier moment of clock_us (the start of a timed sequence).
void get_time_at(uint64_t at_us, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
void get_date(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week);
void randomize();
int random(int n);  // uniform 0..n-1; 0 when n <= 0

void clock_reset();
// Where the timed sequence stands: the deadline of the last delay while the
// program comes straight from it, so what it does right after a delay
// happens, for the sequence, at the delay's end; otherwise now.
uint64_t delay_chain_time_us();
void random_seed(uint64_t seed);

// The heartbeat's side (program_calls.cpp). The chain's next deadline starts
// at start_us; is broken, so the next delay starts from its own now; or goes
// ms on from the last deadline (from now when broken), and is returned.
void delay_chain_restart_at(uint64_t start_us);
void delay_chain_break();
uint64_t delay_chain_extend(unsigned ms, uint64_t now_us);
