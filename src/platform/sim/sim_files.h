// The sim's file system calls: their start state (inside the sim only).
#pragma once

#include <cstdint>

// A fresh count of file operations, no planned fault, the free space of the
// disk (-1: unlimited) and the longest wait for a lock (-1: as asked).
void sim_files_start(long long disk_free_bytes, long lock_wait_ms);
// The program does not run for `us` of virtual time (a wait for a lock),
// as a busy machine would not: defined by the machine (sim.cpp).
void sim_time_passes(uint64_t us);
