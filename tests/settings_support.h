// Helpers of the settings tests: file contents, table images, scripted
// editor keys, and runs where file permissions hold.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "settings/settings_menu.h"
#include "settings/settings_tables.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"
#include "ui/mouse.h"

namespace settings_support {

using bytes = std::vector<uint8_t>;

inline void write_file(const std::string& name, const bytes& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

inline bytes file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bytes counting_bytes(size_t n, uint8_t first = 1) {
    bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// Elements 1..3 of a table, as bytes.
template <class T>
bytes settings_image(const T (&table)[settings_count + 1]) {
    const auto* p = reinterpret_cast<const uint8_t*>(&table[1]);
    return bytes(p, p + settings_count * sizeof(T));
}

inline std::map<std::string, bytes> all_images() {
    return {{"colors.dat", settings_image(shade_settings)},
            {"color.dat", settings_image(rt_colour_settings)},
            {"sounds.dat", settings_image(pitch_settings)},
            {"sound.dat", settings_image(rt_sound_settings)},
            {"speed.dat", settings_image(speed_settings)}};
}

const std::map<std::string, size_t> complete_sizes = {
    {"colors.dat", 36}, {"color.dat", 9}, {"sounds.dat", 24}, {"sound.dat", 6}, {"speed.dat", 33}};

// Keys for the editors, one character each: '^' '_' '<' '>' are the arrow
// keys Up, Down, Left, Right (0 and the scan code); every other character
// is typed as it is ("\x1b" is Esc).
inline void type_editor_keys(uint64_t time_ms, const std::string& keys, uint64_t gap_ms = 20) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint64_t t = time_ms + i * gap_ms;
        switch (keys[i]) {
        case '^': sim_at(t, sim_extended(72)); break;
        case '_': sim_at(t, sim_extended(80)); break;
        case '<': sim_at(t, sim_extended(75)); break;
        case '>': sim_at(t, sim_extended(77)); break;
        default: sim_at(t, sim_key(static_cast<uint8_t>(keys[i]))); break;
        }
    }
}

// The half-size of the square drawn round (cx, cy) in palette entry `entry`:
// the farthest pixel of that entry along the row to the right of the centre
// (0 when there is none).
inline int drawn_half_size(int cx, int cy, int entry, int limit = 70) {
    int r = 0;
    for (int i = 1; i <= limit; ++i) {
        if (sim_pixel(cx + i, cy) == entry) r = i;
    }
    return r;
}

// The 6-bit level as the display shows it, in 8 bits.
inline uint32_t shown_level(int level) { return static_cast<uint32_t>((level << 2) | (level >> 4)); }
inline uint32_t shown_red(int x, int y) { return (sim_rgb(x, y) >> 16) & 0xff; }

// The pixels of the rectangle (x1, y1)-(x2, y2), row by row.
inline std::vector<uint8_t> region(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> r;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) r.push_back(sim_pixel(x, y));
    }
    return r;
}

// An editor opened on a machine with the screen up, the pointer shown and
// every settings table zero, as the Settings menu opens it.
class editor_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        open_machine();
    }
    void open_machine() {
        settings_reset();
        init_graphics();
        init_mouse();
        mouse_cursor(true);  // as the Settings menu leaves it
    }
    // A fresh machine in the same directory, ready for an editor.
    void restart() {
        start({});
        open_machine();
    }
    static int run_editor(uint8_t n) { return sim_run([n] { edit_settings(n); }); }
};

// Runs `scenario` (which returns its findings as lines) where file
// permissions hold even for root: as root, in a child process that has
// become `nobody`. False when this machine cannot give up root.
template <class F>
bool run_with_permissions(F scenario, std::vector<std::string>& findings) {
    auto split = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t from = 0, eol; (eol = text.find('\n', from)) != std::string::npos; from = eol + 1) {
            lines.push_back(text.substr(from, eol - from));
        }
        return lines;
    };
    auto join = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        return text;
    };
    if (::geteuid() != 0) {
        findings = scenario();
        return true;
    }
    int fds[2];
    if (::pipe(fds) != 0 || ::chmod(".", 0755) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(fds[0]);
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0) {
            ::_exit(2);
        }
        const std::string out = join(scenario());
        const ssize_t written = ::write(fds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    findings = split(out);
    return true;
}

}  // namespace settings_support
