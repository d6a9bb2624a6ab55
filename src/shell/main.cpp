#include "shell/command_line.h"
#include "shell/main_menu.h"
#include "shell/new_lab.h"

int main(int argc, char** argv) {
    if (int code = 0; new_lab_command(argc, argv, code)) return code;
    take_command_line(argc, argv);
    run_program();
}
