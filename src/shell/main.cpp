#include "shell/main_menu.h"

int main() { run_program(); }
