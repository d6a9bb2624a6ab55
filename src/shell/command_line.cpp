/*
 * Acts on the first argument and then ends the program through halt, so control passes on to the
 * test battery only when there is no argument at all. The tests run from the accepted forms down
 * to the error report at the end, and each accepted form has to end the program to keep out of
 * that report. Exit code 2 marks a command line that was not understood.
 */
#include "shell/command_line.h"

#include <string>

#include "platform/platform.h"
#include "pptb_version.h"
#include "shell/new_lab.h"
#include "shell/station.h"

// The options, as --help shows them.
static const char* const usage_lines[] = {
    "usage: pptb [OPTION]",
    "Without an option, runs the test battery in the current directory (the lab).",
    "  --check    prints what this station can do for a visit and ends: exit code",
    "             0 when a visit can be run, 1 when it would store wrong or no data",
    "  --new-lab DIR",
    "             makes DIR a lab, with its missing parents: writes the example",
    "             settings files that it lacks, never over a file that is there",
    "  --version  prints the version",
    "  --help     prints this text",
    "Environment:",
    "  PPTB_REALTIME=off  keeps the program at normal priority where real-time",
    "                     priority is allowed",
    "  PPTB_VSYNC=on      frames on the display's refresh, counted from its flips",
    "  PPTB_SCALE=fit     fills the screen keeping the aspect, not whole pixels",
    "  PPTB_SOUND         the tone's output: pulseaudio, alsa, alsa:DEVICE or sdl;",
    "                     unset, the sound server when one runs, else ALSA's",
    "                     default device",
    "  SDL_AUDIODRIVER    set, the tones go through that driver of SDL, which",
    "                     does not time them (dummy: silent)",
    "  XDG_STATE_HOME     unsaved visits are rescued in its pptb folder, else in",
    "                     ~/.local/state/pptb",
};

static void print_usage() {
    for (const char* line : usage_lines) console_write_line(line);
}

void take_command_line(int argc, const char* const* argv) {
    if (argc <= 1) return;
    const std::string option = argv[1];
    // argc counts the program's name too, so 2 means the option stands by itself. "--version x"
    // gives 3, passes every test here and ends in the error report below.
    const bool alone = argc == 2;
    // station_check has to end the program itself: after a return, the code below would report
    // that --check takes no argument.
    if (option == "--check" && alone) station_check();
    if (option == "--version" && alone) {
        console_write_line(std::string("pptb ") + PPTB_VERSION);
        halt(0);
    }
    if ((option == "--help" || option == "-h") && alone) {
        print_usage();
        halt(0);
    }
    if (option == "--new-lab") {
        // The result of new_lab becomes the exit code. A missing directory (argc 2) or a second
        // one (argc 4) gets the message instead.
        if (argc == 3) halt(new_lab(argv[2]));
        console_write_line("pptb: --new-lab takes the name of one directory");
        print_usage();
        halt(2);
    }
    // A known option comes this far only with something after it; --new-lab is not listed because
    // its branch has already ended the program.
    const bool known = option == "--check" || option == "--version" || option == "--help" || option == "-h";
    console_write_line(known ? "pptb: " + option + " takes no argument" : "pptb: unknown option " + option);
    print_usage();
    halt(2);
}
