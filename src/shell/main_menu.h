// The program's start-up and its main menu.
#pragma once

// The whole program: modules up in order, the main menu with the Info
// window over it, the main loop, and the end with exit code 0.
[[noreturn]] void run_program();
void start_up();
