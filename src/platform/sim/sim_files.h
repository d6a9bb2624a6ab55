// The sim's file system calls: their start state (inside the sim only).
#pragma once

// A fresh count of file operations, no planned fault, and the free space of
// the disk (-1: unlimited).
void sim_files_start(long long disk_free_bytes);
