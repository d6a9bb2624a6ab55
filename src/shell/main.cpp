/*
 * Lets the command line act first; the test battery starts only if that returns.
 */
#include "shell/command_line.h"
#include "shell/main_menu.h"

int main(int argc, char** argv) {
    take_command_line(argc, argv);
    run_program();
}
