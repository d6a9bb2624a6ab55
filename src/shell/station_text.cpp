// The station's state in words: the Info window's two lines, fitted to
// their width, and the report of pptb --check.
#include <filesystem>

#include "base/files.h"
#include "lab/register_records.h"
#include "platform/platform.h"
#include "pptb_version.h"
#include "shell/station.h"

namespace {

// Words only for the states that settings_file_usable refuses. A file found whole or too long
// gives an empty text, so settings_text asks only after that test has failed. A new state that
// cannot be used needs a case here, or its file is named with no reason after it.
const char* settings_problem(settings_file_state s) {
    switch (s) {
    case settings_file_state::missing: return "missing";
    case settings_file_state::too_short:
    case settings_file_state::cut_short: return "size wrong";
    case settings_file_state::all_zero: return "all zero";
    default: return "";
    }
}

// How a lab user gets real-time priority: the package's group pptb, whose
// limits pam_limits sets at login (/etc/security/limits.d/pptb.conf).
constexpr const char* realtime_join_text = "join group pptb: adduser USER pptb, then log in again";

// ---- the Info window's lines ----

// How readily a part of a line gives way when the line is too wide.
enum part_rank { all_well, advice, warning, problem, always };

// One piece of an Info line. The order of the parts in the vector matters as well as their rank:
// drop and fitted both give up parts from the end first. The ranks are compared for equality only,
// never by size.
struct line_part {
    std::string text;
    // Empty when there is no shorter wording; joined then keeps text even in the shortened line.
    std::string short_text;  // the problem in fewer words
    // fitted drops all_well, advice and warning by name. Parts ranked problem or always go only in
    // its last loop, which does not look at the rank.
    part_rank rank;
};

// The separator goes in only once the line has some text, so a line of one part has no dash.
std::string joined(const std::vector<line_part>& parts, bool shortened) {
    std::string line;
    for (const auto& p : parts) {
        if (!line.empty()) line += " - ";
        line += shortened && !p.short_text.empty() ? p.short_text : p.text;
    }
    return line;
}

// Drops parts of `rank`, the last first, until the line fits.
void drop(std::vector<line_part>& parts, part_rank rank, bool shortened, int max_width, std::string& line) {
    // The index counts down, so erasing part i does not move the parts still to be looked at. The
    // test i-- > 0 comes before the decrement takes effect, which lets the unsigned index end at 0
    // without wrapping into the body. The width is measured again before each part, so no more
    // parts go than needed.
    for (size_t i = parts.size(); i-- > 0 && text_width(line) > max_width;) {
        if (parts[i].rank != rank) continue;
        parts.erase(parts.begin() + static_cast<long>(i));
        // The loop condition measures line, not parts, so the line has to be rebuilt after each
        // erase or the loop would go on dropping.
        line = joined(parts, shortened);
    }
}

// The parts in full; else without the parts that say all is well; else
// without advice; else with the problems in fewer words; else without
// warnings; else as many as fit.
std::string fitted(std::vector<line_part> parts, int max_width) {
    // The vector is taken by value, so the dropping works on a copy. Each step below does nothing
    // once the line fits, so a line that fits at the start comes back in full.
    std::string line = joined(parts, false);
    drop(parts, all_well, false, max_width, line);
    drop(parts, advice, false, max_width, line);
    if (text_width(line) > max_width) line = joined(parts, true);
    drop(parts, warning, true, max_width, line);
    // Dropping the warnings may have made room for the long wording of what is left, so that is
    // tried again before the shortened line is settled on. When nothing was shortened this gives
    // back the same line.
    if (const std::string full = joined(parts, false); text_width(full) <= max_width) return full;
    // The last resort takes parts from the end whatever their rank, and the dots that show the cut
    // are measured with the line. The first part is never popped, so the caller puts the one that
    // must stay at the front.
    while (text_width(line) > max_width && parts.size() > 1) {
        parts.pop_back();
        line = joined(parts, true) + " ...";
    }
    return line;
}

// Empty when the display has nothing to report. Each other text starts with the nine characters
// "display: ", which station_info_line_1 cuts off by number for the short wording, so a new text
// here must start the same way.
std::string display_problem() {
    const display_state& d = station.display;
    if (!d.available) return "display: none";
    // A factor other than 0 is a picture enlarged by whole pixels. With 0 the screen is either
    // smaller than the program's picture in one direction, or large enough but scaled unevenly.
    if (d.place.factor != 0) return "";
    return d.width < screen_width || d.height < screen_height ? "display: too small" : "display: uneven pixels";
}

std::string trigger_text() {
    switch (station.trigger.access) {
    // Only the last part of the path is shown: /dev/parport0 becomes parport0. For a name without
    // a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    case port_access::ok: return "trigger: " + station.trigger.device.substr(station.trigger.device.rfind('/') + 1);
    case port_access::denied: return "trigger: no access";
    case port_access::busy: return "trigger: port busy";
    default: return "trigger: none";
    }
}

// With five files, all usable gives "settings 5 of 5". One bad file gives "settings: NAME missing"
// without the count, and two give "settings 3 of 5: NAME missing, NAME all zero". The shortened
// form is the count alone.
std::string settings_text(bool shortened) {
    int usable = 0;
    std::string problems;
    for (const auto& c : station.settings) {
        if (settings_file_usable(c.state)) {
            ++usable;
        } else {
            problems += problems.empty() ? "" : ", ";
            problems += std::string(c.name) + " " + settings_problem(c.state);
        }
    }
    const std::string count = "settings " + std::to_string(usable) + " of " + std::to_string(settings_file_count);
    if (usable == settings_file_count || shortened) return count;
    if (usable == settings_file_count - 1) return "settings: " + problems;
    return count + ": " + problems;
}

// Absent and whole both read as ok, the same two states that register_usable accepts, so
// station_info_line_2 never ranks "register ok" as a problem.
std::string register_text() {
    switch (station.people) {
    case register_state::damaged: return "register: damaged";
    case register_state::read_only: return "register: read-only";
    default: return "register ok";
    }
}

// ---- the report of --check ----

// A directory that is no lab (yet): not one of the settings files is there
// (a file that is there but cannot be read is missing to the start-up too).
bool no_settings_file() {
    // The state alone is not enough, because check_settings_file also leaves a file that it could
    // not open or read as missing. One such file is enough to keep the hint about --new-lab out of
    // the report.
    for (const auto& c : station.settings)
        if (c.state != settings_file_state::missing || file_exists(c.name)) return false;
    return true;
}

std::string bytes_text(long n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// Only a missing display is a FAIL, as it is the only display state that station_can_run_visit
// refuses. Shrunk or uneven pictures are warnings.
std::string display_report() {
    const display_state& d = station.display;
    if (!d.available) return "display: none, no screen could be opened - FAIL";
    std::string line = "display: " + d.driver + ", " + std::to_string(d.width) + "x" + std::to_string(d.height) + ", ";
    const picture_place& p = d.place;
    const std::string picture = "picture " + std::to_string(p.width) + "x" + std::to_string(p.height);
    if (p.factor != 0) return line + picture + " at " + std::to_string(p.factor) + "x, whole pixels";
    if (d.width < screen_width || d.height < screen_height)
        return line + picture + ", shrunk: screen too small - warning";
    return line + picture + (d.fit ? " (PPTB_SCALE=fit)" : "") + ", uneven pixels - warning";
}

// "60.0 Hz" from thousandths of a hertz.
std::string refresh_text(int millihertz) {
    // Rounds to the nearest tenth: 59951 gives 60001 / 100 = 600, shown as 60.0, and 59940 gives
    // 599, shown as 59.9.
    const int tenths = (millihertz + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " Hz";
}

// Two flags make four cases: whether frames wait for the refresh, and whether the display reports
// its flips. The two returns for frames shown at once come first, so the rate is worked out only
// where on_refresh is set. Only waiting for the refresh without flip times is a warning.
std::string frames_report() {
    const display_state& d = station.display;
    if (!d.available) return "frames: none";
    if (!d.on_refresh && d.flip_times)
        return "frames: shown at once, counts from when the display reports each shown (PPTB_VSYNC=on: on the refresh)";
    if (!d.on_refresh) return "frames: shown at once, counts from just before each hand-off (PPTB_VSYNC=on: on the refresh)";
    const std::string rate = d.refresh_millihertz > 0 ? refresh_text(d.refresh_millihertz) + " measured"
                                                      : "refresh rate unknown";
    if (d.flip_times) return "frames: on the refresh (PPTB_VSYNC=on), " + rate + ", counts from the flips the display reports";
    return "frames: on the refresh (PPTB_VSYNC=on), " + rate +
           ", no flip times: counts from just before each hand-off - warning";
}

std::string keys_report() {
    const key_clock_state& k = station.keys;
    if (!station.display.available) return "keys: none";
    if (k.server) return "keys: timed by the display server's time stamps, its clock checked within 1 ms of the program's";
    const std::string taken_in = "keys: timed when the program takes them in";
    if (!k.stamps) return taken_in + " (the display gives no time stamps)";
    // INT64_MAX stands for a clock check without an answer. It has to be caught before the
    // arithmetic below, which would report it as an offset of more than 10 s.
    if (k.off_us == INT64_MAX) return taken_in + ", the display server did not answer its clock check - warning";
    // Microseconds to tenths of a millisecond, cut off and not rounded: -2345 gives 23, shown as
    // 2.3 ms behind. The sign is kept out of the number and told by the words behind or ahead of.
    // Above 99999 tenths, which is 9999.9 ms, the figure gives way to words.
    const int64_t tenths = (k.off_us < 0 ? -k.off_us : k.off_us) / 100;
    const std::string off = (tenths > 99999 ? std::string("more than 10 s") :
                             std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " ms");
    return taken_in + ", the display server's clock is " + off + (k.off_us < 0 ? " behind" : " ahead of") +
           " the program's - warning";
}

// No sound and untimed sound are both warnings: station_can_run_visit does not look at the sound.
std::string sound_report() {
    const sound_state& s = station.sound;
    if (!s.present) {
        return std::string("sound: none") + (s.driver.empty() ? "" : " (driver " + s.driver + ")") +
               (s.problem.empty() ? "" : ": " + s.problem) + ", tones are silent - warning";
    }
    // The buffer's length in tenths of a millisecond: 256 samples at 48000 Hz give 2560000 / 48000
    // = 53, shown as 5.3 ms. A rate of 0 gives 0.0 ms instead of a division by zero.
    const int tenths_ms = s.rate_hz > 0 ? s.buffer_samples * 10000 / s.rate_hz : 0;
    const std::string line = "sound: " + s.driver + ", " + s.device + (s.server.empty() ? "" : ", server " + s.server) +
                             ", buffer " + std::to_string(s.buffer_samples) +
                             " samples at " + std::to_string(s.rate_hz) + " Hz (" + std::to_string(tenths_ms / 10) +
                             "." + std::to_string(tenths_ms % 10) + " ms)";
    if (s.timed) return line;
    return line + ", tone RTs not timed: each counts from SDL's call for the tone, heard " + sound_late_text(s) +
           (s.late_us < 0 ? " later" : " later (measured by the sound server)") +
           ", so every tone RT is that much too long (PPTB_SOUND unset or alsa:DEVICE times them) - warning";
}

// Unlike trigger_text this gives the whole device path and, where there is one, the way to get the
// port working. No case is a FAIL, since a visit can run without triggers.
std::string trigger_report() {
    const port_state& t = station.trigger;
    switch (t.access) {
    case port_access::ok: return "trigger: " + t.device + ", ok";
    case port_access::denied:
        return "trigger: " + t.device + ", no access (join group lp), no trigger is sent - warning";
    case port_access::busy: return "trigger: " + t.device + ", in use by another program, no trigger is sent - warning";
    default: return "trigger: " + t.device + " missing (modprobe parport_pc ppdev), no trigger is sent - warning";
    }
}

// pptb --check does not raise the priority: it says what the program would
// get at start-up.
std::string realtime_report() {
    // The order of the tests carries the meaning. The first two returns are for a priority already
    // held; past the third it is known to be allowed but not on, so the switch-off by
    // PPTB_REALTIME is named only to a user who could have had it.
    const realtime_state& r = station.realtime;
    if (r.on && r.memory_locked) return "real-time: on, memory locked";
    if (r.on) return "real-time: on, memory not locked - warning";
    if (!r.allowed) return "real-time: not allowed (" + std::string(realtime_join_text) + "), off - warning";
    if (r.turned_off) return "real-time: allowed, off by PPTB_REALTIME=off - warning";
    if (r.memory_lockable) return "real-time: allowed, taken at start-up with the memory locked";
    return "real-time: allowed, taken at start-up, memory not locked (locked memory is limited) - warning";
}

// The FAIL lines are the states that settings_file_usable refuses. A file that is too long is only
// a warning, because its first records are still read.
std::string settings_report(const settings_file_check& c) {
    const std::string head = "settings " + std::string(c.name) + ": ";
    // Built for every state, but a missing file has the size -1, so its line must not use this
    // text.
    const std::string sizes = bytes_text(c.size_bytes) + ", should be " + bytes_text(c.expected_bytes);
    switch (c.state) {
    case settings_file_state::found: return head + "found";
    case settings_file_state::missing: return head + "missing, its test's settings are all zero - FAIL";
    case settings_file_state::too_short:
    case settings_file_state::cut_short: return head + "size wrong (" + sizes + ") - FAIL";
    case settings_file_state::too_long: return head + "size wrong (" + sizes + "), the rest is ignored - warning";
    case settings_file_state::all_zero: return head + "all zero - FAIL";
    }
    return head;
}

std::string register_report() {
    const std::string head = std::string("register ") + people_file + ": ";
    // The size is -1 when there is no file or it could not be read. The count is therefore used
    // only for a whole register, whose size check_register has set.
    const long records = register_size_of(station.people_bytes).records;
    switch (station.people) {
    case register_state::absent: return head + "absent, made at the first stored visit";
    case register_state::whole:
        return head + "whole, " + std::to_string(records) + (records == 1 ? " visit" : " visits");
    case register_state::damaged:
        // A negative size tells a register that could not be opened or measured from one whose
        // length is not a multiple of the record size. The advice to repair it goes only with the
        // second.
        if (station.people_bytes < 0) return head + "damaged: not a file that can be read - FAIL";
        return head + "damaged: " + bytes_text(station.people_bytes) + ", not whole records of " +
               std::to_string(person_record_bytes) + " bytes; pptb-data repair cuts it back - FAIL";
    case register_state::read_only:
        // The same test splits read_only: with no size there is no people.dat and none can be
        // made, otherwise the file is there but cannot be written.
        if (station.people_bytes < 0) return head + "absent, and the lab directory is read-only - FAIL";
        return head + "read-only, no visit can be stored - FAIL";
    }
    return head;
}

// Sound that plays, named by its server where one is known ("PipeWire ok"):
// the line has no room for its version.
std::string sound_ok_text() {
    // The name ends at the first space. Without a space find gives npos, and substr then keeps the
    // whole name.
    const std::string& server = station.sound.server;
    return server.empty() ? "sound ok" : server.substr(0, server.find(' ')) + " ok";
}

}  // namespace

// The version comes first because fitted never pops the first part. The trigger comes last and is
// the first to go when even the shortened problems are too wide.
std::string station_info_line_1(int max_width) {
    std::vector<line_part> parts;
    parts.push_back({std::string("pptb ") + PPTB_VERSION, "", always});
    // The short wording is what follows "display: ", for example "too small".
    if (const std::string d = display_problem(); !d.empty()) parts.push_back({d, d.substr(9), problem});
    if (station.display.on_refresh) {
        const int mhz = station.display.refresh_millihertz;
        parts.push_back({"vsync " + (mhz > 0 ? refresh_text(mhz) : std::string("on")), "", all_well});
    }
    // The delay is shown only when late_us is not negative, the same test by which sound_report
    // says that the sound server measured it. The short wording leaves the figure out.
    if (station.sound.present && !station.sound.timed)
        parts.push_back({station.sound.late_us < 0 ? "sound untimed" : "sound untimed (+" + sound_late_text(station.sound) + ")",
                         "sound untimed", warning});
    else if (station.sound.present)
        parts.push_back({sound_ok_text(), "sound ok", all_well});
    else parts.push_back({"sound: none, tones are silent", "no sound", problem});
    if (station.trigger.access == port_access::ok) parts.push_back({trigger_text(), "", all_well});
    else parts.push_back({trigger_text(), "no trigger", problem});
    return fitted(parts, max_width);
}

// The settings and the register lead the line, so they outlast the parts after them when fitted
// has to cut from the end.
std::string station_info_line_2(int max_width) {
    std::vector<line_part> parts;
    bool settings_ok = true;
    for (const auto& c : station.settings) settings_ok = settings_ok && settings_file_usable(c.state);
    parts.push_back({settings_text(false), settings_text(true), settings_ok ? all_well : problem});
    parts.push_back({register_text(), "", register_usable() ? all_well : problem});
    const realtime_state& r = station.realtime;
    // The last branch takes both a user who is not allowed the priority and one who is but does
    // not hold it at the moment, without having turned it off.
    if (r.on && r.memory_locked) parts.push_back({"real-time on", "", all_well});
    else if (r.on) parts.push_back({"real-time on, memory not locked", "memory not locked", warning});
    else if (r.allowed && r.turned_off) parts.push_back({"real-time off (PPTB_REALTIME=off)", "real-time off", warning});
    else parts.push_back({"real-time off", "", warning});
    // Ranked below the warnings, so a narrow line loses this hint before it loses "real-time off".
    if (!r.allowed) parts.push_back({"adduser USER pptb", "", advice});
    if (!station.font3_found) parts.push_back({"font 3 missing", "no font 3", problem});
    if (!station.refused_links.empty()) parts.push_back({"symlink refused", "", problem});
    if (station.trial_log_failed) {
        const std::string log = station.trial_log_problem.empty() ? "trial log failed" : station.trial_log_problem;
        parts.push_back({log, "no trial log", problem});
    }
    return fitted(parts, max_width);
}

// Reads the station record as it stands and looks at nothing anew except the directory's name and,
// for the hint about --new-lab, whether settings files are there. Call station_refresh first, as
// station_check does.
std::vector<std::string> station_report() {
    std::vector<std::string> lines;
    std::error_code error;
    // The form with an error code does not throw. If the directory's path cannot be had, the
    // heading uses words in its place.
    const std::string lab = std::filesystem::current_path(error).string();
    lines.push_back(std::string("pptb ") + PPTB_VERSION + ", station check of the lab " +
                    (error ? std::string("in the current directory") : lab));
    lines.push_back(display_report());
    lines.push_back(frames_report());
    lines.push_back(keys_report());
    lines.push_back(sound_report());
    lines.push_back(trigger_report());
    lines.push_back(realtime_report());
    for (const auto& c : station.settings) lines.push_back(settings_report(c));
    lines.push_back(register_report());
    const std::string font3 = std::string("font 3 ") + sans_serif_font_file + ": ";
    if (!station.font3_found) {
        lines.push_back(font3 + "missing, test instructions fall back to the 8x8 font - warning");
    } else if (station.font3_place == ".") {
        lines.push_back(font3 + "found");
    } else {
        lines.push_back(font3 + "found in " + station.font3_place);
    }
    for (const std::string& link : station.refused_links) lines.push_back("lab file " + link + " - FAIL");
    if (no_settings_file()) lines.push_back("lab: no settings file here: pptb --new-lab . makes this directory a lab");
    if (!station.lab_dir_writers.empty()) {
        lines.push_back("lab directory: writable by " + station.lab_dir_writers +
                        " without the sticky bit, so others can replace its files (chmod +t) - warning");
    }
    // Either count alone is enough for the line, and the comma appears only when both are there:
    // "2 in the lab, 1 in DIR". Waiting visits do not change the verdict.
    if (station.rescued_in_lab + station.rescued_outside > 0) {
        std::string where;
        if (station.rescued_in_lab > 0) where = std::to_string(station.rescued_in_lab) + " in the lab";
        if (station.rescued_outside > 0) {
            where += (where.empty() ? "" : ", ") + std::to_string(station.rescued_outside) + " in " +
                     station.rescue_dir;
        }
        lines.push_back("rescued visits: " + where + ", to be merged into people.dat (pptb-data check) - warning");
    }
    if (station.trial_log_failed)
        lines.push_back("trial log: " + (station.trial_log_problem.empty() ? std::string("failed")
                                                                           : station.trial_log_problem) + " - FAIL");
    // The verdict comes from station_can_run_visit and not from the lines above. A new FAIL line
    // needs a matching test there, and a new test there needs its FAIL line, or the report
    // contradicts its own result.
    lines.push_back(station_can_run_visit() ? "result: the station can run a visit"
                                            : "result: a visit would store wrong or no data");
    return lines;
}

void station_check() {
    // The refresh must come first: the report, its verdict and the exit code all read the record
    // it fills, so the last line and the exit code agree.
    station_refresh();
    for (const auto& line : station_report()) console_write_bytes_line(line);
    halt(station_can_run_visit() ? 0 : 1);
}
