// What the fuzz targets share. Each process works in a scratch directory of
// its own (removed at exit); each input gets a fresh simulated machine and
// the system's state as at program start, and runs the program's own code
// until it halts, returns, or waits for input that nobody gives.
//
// A fault is what the sanitizers report, an exception other than the
// machine's stall, a file that a part of the program left open when it
// returned, or a broken promise checked with fuzz::require.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "register/person_browser.h"
#include "register/person_menu.h"
#include "register/current_person.h"
#include "register/text_field.h"
#include "settings/settings_files.h"
#include "settings/settings_menu.h"
#include "settings/settings_tables.h"
#include "shell/system_reset.h"
#include "ui/graphics_start.h"
#include "ui/last_key.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

namespace fuzz {

using bytes = std::vector<uint8_t>;

// Stops the run with a message: libFuzzer saves the input that did it.
inline void require(bool promise, const char* what) {
    if (promise) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

// This process's scratch directory, made at the first call.
inline const std::filesystem::path& scratch_directory() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pptb-fuzz-XXXXXX").string();
        require(::mkdtemp(tmpl.data()) != nullptr, "a scratch directory");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::current_path("/", ec);
            std::filesystem::remove_all(scratch_directory(), ec);
        });
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

// The scratch directory, empty, as the current directory; a fresh machine
// that gives up waiting 50 virtual milliseconds after the script has run
// out (a busy screen polls a million times a virtual second); the system's
// state as at program start. With `screen`, graphics and the mouse are up
// and the main menu is drawn, as the screens find them.
inline void fresh_machine(bool screen) {
    const auto& dir = scratch_directory();
    std::filesystem::current_path(dir);
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    system_reset();
    sim_options options;
    options.stall_after_ms = 50;
    sim_start(options);
    if (screen) {
        init_graphics();
        init_mouse();
        draw_main_menu();
    }
}

inline void write_file(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    require(out.good(), "a file written in the scratch directory");
}

inline bytes file_bytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file descriptors open in this process.
inline std::vector<int> open_descriptors() {
    std::vector<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    require(dir != nullptr, "/proc/self/fd");
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const int fd = std::atoi(e->d_name);
        if (fd != ::dirfd(dir)) fds.push_back(fd);
    }
    ::closedir(dir);
    return fds;
}

// Runs a part of the program on the machine: true when it returned, false
// when it halted (an error report, or the end of the program) or waited for
// input that the script does not give. A part that returns leaves no file
// open; the files of one that stopped are closed by the next sim_start, as
// its end would close them.
template <class F>
bool run(F&& body) {
    const std::vector<int> before = open_descriptors();
    bool returned = false;
    try {
        returned = sim_run(body) == -1;
    } catch (const sim_stall&) {
    }
    for (int fd : open_descriptors()) {
        if (std::find(before.begin(), before.end(), fd) != before.end()) continue;
        require(!returned, "no file is left open");
    }
    return returned;
}

// Types `keys` ahead at time_ms, all at once, as many as the type-ahead
// buffer takes (so little virtual time passes, which keeps the busy screens
// cheap to simulate): a 0 byte and the byte after it are an extended key
// with that scan code (as the keyboard delivers the arrows), every other
// byte is typed as it is. Returns the number of keys typed.
inline int type_ahead(uint64_t time_ms, const uint8_t* keys, size_t n) {
    int typed = 0;
    for (size_t i = 0; i < n && typed < key_buffer_size; ++i, ++typed) {
        if (keys[i] == 0 && i + 1 < n) {
            sim_at(time_ms, sim_extended(keys[++i]));
        } else {
            sim_at(time_ms, sim_key(keys[i]));
        }
    }
    return typed;
}

// A settings file and its editor. The first byte of the input is the length
// of the file (at most the bytes that follow), the file the bytes after it,
// and the rest keys typed ahead into the editor (see type_ahead), then
// three Esc a millisecond apart once the editor has had a millisecond for
// each key (the speed editor's animation takes at most that for one; a key
// typed ahead of it may replace the one before, which an Esc must not meet).
// The file is loaded at start-up; when that does not stop the program, the
// editor runs, and what it saves loads back into the same table.
template <class T>
void settings_file_and_editor(const char* name, uint8_t editor, const T (&table)[settings_count + 1],
                              const uint8_t* data, size_t size) {
    if (size == 0) return;
    const size_t length = std::min<size_t>(data[0], size - 1);
    const uint8_t* keys = data + 1 + length;
    const size_t key_count = size - 1 - length;

    fresh_machine(false);
    write_file(name, data + 1, length);
    if (!run([] { load_settings(); })) return;
    init_graphics();
    init_mouse();
    mouse_cursor(true);  // as the Settings menu leaves it
    const uint64_t now = sim_now_ms();
    const int typed = type_ahead(now, keys, key_count);
    for (int i = 1; i <= 3; ++i) sim_at(now + typed + i, sim_key(key_esc));
    if (!run([editor] { edit_settings(editor); })) return;

    T edited[settings_count + 1];
    std::memcpy(edited, table, sizeof edited);
    require(file_bytes(name).size() == settings_count * sizeof(T), "the saved file holds three whole records");
    settings_reset();
    require(run([] { load_settings(); }), "the saved file loads");
    require(std::memcmp(&edited[1], &table[1], settings_count * sizeof(T)) == 0, "the saved file loads as edited");
}

}  // namespace fuzz
