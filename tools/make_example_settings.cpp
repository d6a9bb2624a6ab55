// Writes the example settings of a new lab into the current directory, the
// five settings files, through the program's own writing procedure.
#include "settings/example_settings.h"
#include "settings/settings_files.h"

int main() {
    example_settings();
    save_settings();
    return 0;
}
