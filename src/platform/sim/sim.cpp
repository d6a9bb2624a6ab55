// The simulated machine: backend functions over a virtual clock and a script.
#include "platform/sim/sim.h"
#include "platform/sim/sim_files.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <random>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/key_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"

namespace {
// Runs the program on a clock that moves only as its own calls wait, poll, present or are held by
// a freeze, so a run takes no real time for its delays. The test calls sim_start first, as it
// replaces the one shared machine, and then scripts input at fixed times or in groups that wait
// for a fill, a tone or a port trigger. Backend calls advance the clock, apply the input due and
// log what the program does with its virtual time, for the test to read. A run that can't go on
// ends with sim_stall, and the program's own end with sim_halt; both are thrown.
constexpr uint64_t poll_cost_us = 1;

// Input that waits for something the program does; the offsets of its steps count from that
// moment, and the group is used up by it.
struct onset_group {
    int colour;  // fills only
    std::vector<sim_step> steps;
};

struct machine {
    sim_options options;
    uint64_t clock_us = 0;
    // When input was last scripted or applied; check_stall measures the program's idle time from
    // here.
    uint64_t last_activity_us = 0;
    std::multimap<uint64_t, sim_event> timed;  // equal times keep their order
    std::deque<onset_group> fill_groups;
    std::deque<onset_group> tone_groups;
    std::deque<onset_group> trigger_groups;
    int port_level = -1;  // last level on the data lines; -1 before the first write
    std::deque<std::string> console_input;
    std::vector<sim_tone_record> tones;
    std::vector<sim_port_record> port_writes;
    std::vector<sim_fill_record> fills;
    std::vector<uint8_t> shown;  // the frame as last handed to the display
    std::vector<sim_shown_record> shown_log;
    std::vector<sim_present_record> present_log;
    // Cleared by sim_start, so a test sets it afterwards.
    std::function<void(const sim_present_record&)> on_shown;
    std::vector<std::string> console_output;
    // An inspect event carries an index into this list, so entries stay in place for the whole
    // run.
    std::vector<std::function<void()>> looks;
    // 0 is silence; backend_tone tells an onset from a change of pitch by it.
    unsigned current_hz = 0;
    int presents = 0;
    int polls = 0;
    int opens = 0;
    // How many more openings of the display are to fail before one succeeds.
    int failures_left = 0;
    bool display_open = false;
    bool realtime_on = false;
};

machine sim;

void schedule(uint64_t time_us, const sim_event& e) {
    // A time already past is allowed: the event is applied at a later poll or wait, at the clock's
    // time then.
    sim.timed.emplace(time_us, e);
    sim.last_activity_us = std::max(sim.last_activity_us, sim.clock_us);
}

// The server's 32-bit millisecond clock at the sim's time at_us.
uint32_t server_ms_at(uint64_t at_us) {
    // Signed, because the offset may be negative; a time before 0 counts as 0. The result is cut
    // to whole milliseconds and wraps after 2^32 of them, about 49.7 days: 6234567 us gives 6234.
    const int64_t monotonic = static_cast<int64_t>(sim.options.server_clock_start_us + at_us) + sim.options.server_clock_off_us;
    return static_cast<uint32_t>(static_cast<uint64_t>(std::max<int64_t>(monotonic, 0)) / 1000);
}

// The machine's round trip, at no cost of time: an event made now, and the
// server's stamp of it.
void check_key_clock() {
    if (!sim.options.key_stamps || !key_clock_check_due(sim.clock_us)) return;
    const uint64_t now = sim.options.server_clock_start_us + sim.clock_us;
    key_clock_note_check(server_stamp_off_us(server_ms_at(sim.clock_us), now, now), sim.clock_us);
}

// A press as the program takes it in now, that reached the server at
// scripted_us (less what the script says the server stamped it before).
void shift_down(const sim_event& e, uint64_t scripted_us) {
    uint64_t stamped = 0;
    if (sim.options.key_stamps) {
        // For a shift press b holds the microseconds by which the stamp comes earlier; it is
        // capped so that the subtraction can't wrap: a press at 500 with b = 800 is stamped at 0.
        const uint64_t at = scripted_us - std::min<uint64_t>(scripted_us, static_cast<uint64_t>(e.b));
        stamped = key_time_from_stamp_us(server_ms_at(at), sim.options.server_clock_start_us + sim.clock_us,
                                         sim.options.server_clock_start_us);
    }
    keyboard_set_shift(static_cast<uint8_t>(e.a), true, stamped);
}

// The caller has already moved the clock to the moment the program takes the event in; scripted_us
// may be earlier and matters only for the stamp of a shift press.
void apply(const sim_event& e, uint64_t scripted_us) {
    switch (e.kind) {
    case sim_input::key_char: keyboard_put_char(static_cast<uint8_t>(e.a)); break;
    case sim_input::key_extended: keyboard_put_extended(static_cast<uint8_t>(e.a)); break;
    case sim_input::shift_down: shift_down(e, scripted_us); break;
    case sim_input::shift_up: keyboard_set_shift(static_cast<uint8_t>(e.a), false); break;
    case sim_input::mouse_move: mouse_moved(e.a, e.b); break;
    case sim_input::mouse_down: mouse_button(static_cast<uint16_t>(e.a), true); break;
    case sim_input::mouse_up: mouse_button(static_cast<uint16_t>(e.a), false); break;
    // The test's function runs here, inside the program's own poll or wait.
    case sim_input::inspect: sim.looks[static_cast<size_t>(e.a)](); break;
    case sim_input::freeze: break;  // apply_due holds the clock
    }
}

// Counted from the clock, not from the scripted time, so a freeze that is reached late still has
// its full length.
uint64_t freeze_end_us(const sim_event& e) { return sim.clock_us + static_cast<uint64_t>(e.a) * 1000; }

// Applies every event due by `until_us`, moving the clock to each in turn;
// what comes during a freeze is taken in when the program runs again.
bool apply_due(uint64_t until_us) {
    // Set by input and inspections, not by freezes, which the program can't see as input.
    bool any = false;
    uint64_t frozen_until_us = 0;
    // The first entry is looked up anew each time, since a look may script more events and a
    // freeze may move until_us.
    while (!sim.timed.empty() && sim.timed.begin()->first <= until_us) {
        auto it = sim.timed.begin();
        // The clock never runs back: an overdue event is applied now, and one that fell into a
        // freeze at the freeze's end.
        sim.clock_us = std::max({sim.clock_us, it->first, frozen_until_us});
        sim_event e = it->second;
        const uint64_t scripted_us = it->first;
        // Taken out before it is applied, so that a look asking sim_script_done doesn't find
        // itself still waiting.
        sim.timed.erase(it);
        if (e.kind == sim_input::freeze) {
            // With until_us at 10 ms and a 20 ms freeze at 4 ms, both ends move to 24 ms. A key
            // scripted for 9 ms is then applied at 24 ms, while scripted_us still says 9 ms.
            frozen_until_us = std::max(frozen_until_us, freeze_end_us(e));
            until_us = std::max(until_us, frozen_until_us);
            continue;
        }
        apply(e, scripted_us);
        sim.last_activity_us = sim.clock_us;
        any = true;
    }
    // The whole time asked for passes, even when nothing was due.
    sim.clock_us = std::max(sim.clock_us, until_us);
    return any;
}

// Freezes that begin by until_us (or before it, when `before`) hold the
// clock; the input due meanwhile waits for the next poll. Returns the time
// the machine runs again.
uint64_t hold_for_freezes(uint64_t until_us, bool before) {
    // The end is tested anew on each turn, so a freeze that begins during another one counts too:
    // work until 5 ms with 10 ms freezes at 3 and 12 ms ends at 22 ms. Other events are stepped
    // over and stay queued.
    for (auto it = sim.timed.begin(); it != sim.timed.end() && (before ? it->first < until_us : it->first <= until_us);) {
        if (it->second.kind != sim_input::freeze) {
            ++it;
            continue;
        }
        // The clock goes to the start of the freeze first, because freeze_end_us counts from it.
        sim.clock_us = std::max(sim.clock_us, it->first);
        until_us = std::max(until_us, freeze_end_us(it->second));
        it = sim.timed.erase(it);
    }
    sim.clock_us = std::max(sim.clock_us, until_us);
    return sim.clock_us;
}

// Refreshes lie at multiples of the interval, and a time exactly on one is kept. With 16667 us,
// 20000 gives 33334 and 16667 stays; 0 means there is no refresh.
uint64_t next_refresh_us(uint64_t after_us) {
    const uint64_t interval = sim.options.refresh_interval_us;
    return interval == 0 ? 0 : (after_us + interval - 1) / interval * interval;
}

// A present does its work (present_us; a freeze during it shows the frame
// late), then the frame is shown. At once: then, and a freeze from that
// moment holds the program up before the present returns. On the refresh:
// at the first refresh at or after the work's end, while the program goes
// on; backend_frame_shown waits for it.
frame_shown present_takes(uint64_t present_us) {
    sim_present_record r{};
    r.started_us = sim.clock_us;
    // A freeze that begins exactly when the work ends is left out here: it doesn't delay the
    // frame, only the return from the present.
    uint64_t shown = hold_for_freezes(sim.clock_us + present_us, true);
    const uint64_t interval = sim.options.refresh_interval_us;
    if (sim.options.on_refresh && interval > 0) {
        shown = next_refresh_us(shown);
        r.refresh = shown / interval;
    }
    r.shown_us = shown;
    // Called before the record is logged: returned_us is still 0, and sim_present_log doesn't hold
    // this present yet.
    if (sim.on_shown) sim.on_shown(r);  // the frame as handed over
    frame_shown f;
    if (sim.options.on_refresh) {
        r.returned_us = sim.clock_us;
        sim.present_log.push_back(r);
        return f;  // reported when the program asks for it
    }
    sim.clock_us = std::max(sim.clock_us, shown);
    // Now a freeze beginning at the very moment of showing is taken in as well.
    r.returned_us = hold_for_freezes(sim.clock_us, false);
    sim.present_log.push_back(r);
    if (sim.options.reports_shown) f.shown_us = r.shown_us;
    return f;
}

// The frame handed to the display, and a record of it when it differs from
// the one before.
void keep_shown_frame(const picture& shown) {
    const uint8_t* pixels = &shown.pixels[0][0];
    const size_t n = size_t(screen_width) * screen_height;
    // The first frame is always recorded, as the kept one is still empty; an unchanged frame adds
    // no record.
    if (sim.shown.size() == n && std::equal(pixels, pixels + n, sim.shown.begin())) return;
    sim.shown.assign(pixels, pixels + n);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a over 8-byte words
    for (size_t i = 0; i < n; i += 8) {
        uint64_t word = 0;
        // Eight pixels at a time, so the number of pixels must be a multiple of 8.
        std::memcpy(&word, pixels + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    sim.shown_log.push_back({sim.clock_us, hash});
}
}  // namespace

// Goes through the same path as a present: it adds to sim_present_log and calls the on_shown
// function, but sim_presents doesn't count it.
void sim_time_passes(uint64_t us) { present_takes(us); }

namespace {

// Groups still waiting count as script, so one whose onset never comes keeps the idle check quiet
// and leaves the time limit to end the run.
bool nothing_scripted() {
    return sim.timed.empty() && sim.fill_groups.empty() && sim.tone_groups.empty() && sim.trigger_groups.empty();
}

// Called after the clock has moved in a wait or in backend_frame_shown; backend_pump doesn't call
// it. With stall_after_ms at 2000 and the last activity at 3 s, an empty script throws once the
// clock is past 5 s.
void check_stall() {
    uint64_t limit_us = sim.options.time_limit_ms * 1000;
    if (sim.clock_us > limit_us) {
        throw sim_stall("virtual time limit of " + std::to_string(sim.options.time_limit_ms) +
                        " ms passed; the program is still waiting");
    }
    if (nothing_scripted() && sim.clock_us - sim.last_activity_us > sim.options.stall_after_ms * 1000) {
        throw sim_stall("the program waits for input at t=" + std::to_string(sim.clock_us / 1000) +
                        " ms and the script holds nothing more");
    }
}

// Callers pass a copy that is already out of its queue, so the group can't be released twice.
void start_group(const onset_group& g) {
    for (const auto& s : g.steps) schedule(sim.clock_us + s.offset_ms * 1000, s.event);
}
}  // namespace

// ---- backend ----

uint64_t backend_now_us() { return sim.clock_us; }

// Input due before the deadline is applied on the way, each at its own time; the wait isn't cut
// short by it.
void backend_wait_until(uint64_t deadline_us) {
    apply_due(deadline_us);
    check_stall();
}

bool backend_pump() {
    ++sim.polls;
    check_key_clock();
    // Each poll costs a little time; otherwise a loop that only polls would never reach the next
    // scripted event.
    return apply_due(sim.clock_us + poll_cost_us);
}

void backend_wait_input(uint64_t timeout_us) {
    ++sim.polls;
    uint64_t target = sim.clock_us + timeout_us;
    // Ends at the next event or the timeout, whichever comes first: at 1000 with a timeout of 5000
    // and an event at 3000 the target is 3000. An overdue event makes the target now.
    if (!sim.timed.empty()) target = std::min(target, std::max(sim.timed.begin()->first, sim.clock_us));
    apply_due(target);
    check_stall();
}

uint64_t backend_time_of_day_at_zero_us() { return sim.options.start_time_of_day_ms * 1000; }

void backend_date(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& day_of_week) {
    year = sim.options.year;
    month = sim.options.month;
    day = sim.options.day;
    day_of_week = sim.options.day_of_week;
}

void backend_note_full_screen_fill(int colour) {
    sim.fills.push_back({sim.clock_us, colour});
    for (auto it = sim.fill_groups.begin(); it != sim.fill_groups.end(); ++it) {
        // One fill releases one group, the earliest added that fits. The group is copied before
        // the erase, and the return is needed because the erase ends the iterator's life.
        if (it->colour == sim_any_colour || it->colour == colour) {
            onset_group g = *it;
            sim.fill_groups.erase(it);
            start_group(g);
            return;
        }
    }
}

bool backend_open_display() {
    ++sim.opens;
    // A machine without a display fails each time and uses up none of the scripted failures;
    // sim_display_opens counts these attempts too.
    if (!sim.options.display) return false;
    if (sim.failures_left > 0) {
        --sim.failures_left;
        return false;
    }
    sim.display_open = true;
    check_key_clock();
    return true;
}

void backend_close_display() { sim.display_open = false; }
frame_shown backend_present(const picture& shown) {
    ++sim.presents;
    // Before the present moves the clock, so the frame's record has the time it was handed over,
    // not the time it was shown.
    if (sim.options.keep_shown) keep_shown_frame(shown);
    return present_takes(sim.options.present_us);
}
uint64_t backend_refresh_interval_us() { return sim.options.refresh_interval_us; }
bool backend_frames_on_refresh() { return sim.options.on_refresh; }
bool backend_frames_reported_later() { return sim.options.on_refresh; }
uint64_t backend_present_lead_us() { return sim.options.present_us + 1000; }
uint64_t backend_next_refresh_us(uint64_t after_us) { return sim.options.on_refresh ? next_refresh_us(after_us) : 0; }

frame_shown backend_frame_shown() {
    if (!sim.options.on_refresh || sim.present_log.empty()) return {};
    const sim_present_record& r = sim.present_log.back();
    // Input due while waiting is applied as usual. A freeze may carry the clock past the refresh;
    // the time reported is still the one logged by the present.
    if (r.shown_us > sim.clock_us) apply_due(r.shown_us);
    check_stall();
    return {r.shown_us, r.refresh};
}

bool backend_registration_works(const char* image_name) {
    const auto& f = sim.options.failing_images;
    return std::find(f.begin(), f.end(), image_name) == f.end();
}

unsigned long backend_max_avail() { return sim.options.max_avail; }

// A change is heard the latency after the time it is asked for, as the
// real output schedules it; one asked too late for that is heard at once.
uint64_t backend_tone(unsigned hz, uint64_t asked_us) {
    // Only sound after silence is an onset; a change from one pitch to another releases no group.
    bool starts = hz != 0 && sim.current_hz == 0;
    sim.current_hz = hz;
    // Asked for at 10000 with a latency of 3000, a change is heard at 13000; if the clock already
    // stands at 15000, it is heard then.
    const uint64_t heard_us = std::max(asked_us + sim.options.tone_latency_us, sim.clock_us);
    sim.tones.push_back({heard_us, hz});
    if (starts && !sim.tone_groups.empty()) {
        onset_group g = sim.tone_groups.front();
        sim.tone_groups.pop_front();
        // Offsets count from when the tone is heard, not from this call, so a scripted response
        // lies that long after the audible onset.
        for (const auto& s : g.steps) schedule(heard_us + s.offset_ms * 1000, s.event);
    }
    return heard_us;
}

uint64_t backend_tone_heard_us(uint64_t planned_us) { return planned_us; }

bool backend_port_present() { return sim.options.port; }
void backend_port_write(uint8_t value) {
    // A trigger is a change to 255 from another level. The first write counts too, as the level
    // starts at -1, while writing 255 again releases nothing.
    bool rises = value == 255 && sim.port_level != 255;
    sim.port_level = value;
    sim.port_writes.push_back({sim.clock_us, value});
    if (rises && !sim.trigger_groups.empty()) {
        onset_group g = sim.trigger_groups.front();
        sim.trigger_groups.pop_front();
        start_group(g);
    }
    hold_for_freezes(sim.clock_us, false);  // held up after the lines changed
}

void backend_console_write(const std::string& utf8_line) { sim.console_output.push_back(utf8_line); }

// False once the lines given in the options are used up.
bool backend_console_read(std::string& utf8_line) {
    if (sim.console_input.empty()) return false;
    utf8_line = sim.console_input.front();
    sim.console_input.pop_front();
    return true;
}

// Thrown instead of ending the process, so that the test gets control back and can read the logs.
void backend_halt(int code) { throw sim_halt{code}; }

std::vector<std::string> backend_data_dirs() { return sim.options.data_dirs; }

// ---- priority ----

void backend_priority_raise() {
    // Once on, it stays on until the next sim_start.
    if (sim.options.realtime_allowed && !sim.options.realtime_turned_off) sim.realtime_on = true;
}
bool backend_realtime_allowed() { return sim.options.realtime_allowed; }
bool backend_realtime_on() { return sim.realtime_on; }
bool backend_realtime_turned_off() { return sim.options.realtime_turned_off; }
bool backend_memory_lockable() { return sim.options.memory_lockable; }
bool backend_memory_locked() { return sim.realtime_on && sim.options.memory_lockable; }

// ---- the station ----

display_state backend_display_state() {
    display_state d;
    d.available = sim.options.display;
    d.driver = "sim";
    d.width = sim.options.screen_width;
    d.height = sim.options.screen_height;
    d.fit = sim.options.scale_fit;
    d.place = place_picture(d.width, d.height, d.fit);
    d.on_refresh = sim.options.on_refresh;
    d.flip_times = sim.options.on_refresh || sim.options.reports_shown;
    // Rounded to the nearest thousandth of a hertz: 16667 us gives 59999. Without refresh timing
    // the field keeps its default.
    if (d.on_refresh && sim.options.refresh_interval_us > 0)
        d.refresh_millihertz = static_cast<int>((1000000000ull + sim.options.refresh_interval_us / 2) /
                                                sim.options.refresh_interval_us);
    return d;
}

sound_state backend_sound_state() {
    sound_state s;
    // Set before the early return, so that a machine without sound can still give its reason.
    s.problem = sim.options.sound_problem;
    if (!sim.options.sound) return s;
    s.present = true;
    s.timed = sim.options.sound_timed;
    s.late_us = sim.options.sound_timed ? -1 : sim.options.sound_late_us;
    s.driver = "sim";
    s.device = "speaker";
    s.server = sim.options.sound_server;
    s.rate_hz = 44100;
    s.buffer_samples = 256;
    s.lead_us = sim.options.tone_latency_us;
    return s;
}

key_clock_state backend_key_clock_state() {
    key_clock_state k;
    if (!sim.options.key_stamps) return k;
    // Checks first when one is due, so that the offset and the verdict below rest on a current
    // comparison.
    check_key_clock();
    k.stamps = k.checked = true;
    k.off_us = key_clock_off_us();
    k.server = key_clock_agrees();
    return k;
}

// Random ids differ between the children of a test, as between stations.
void backend_random_bytes(void* bytes, size_t n) {
    // Not drawn from the options, so a test can't script these bytes or expect the same ones
    // again.
    std::random_device source;
    auto* out = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(source());
}

port_state backend_port_state() {
    port_state p;
    p.device = "/dev/parport0";
    // An existing port wins over port_denied; the latter counts only when port is off.
    p.access = sim.options.port ? port_access::ok : sim.options.port_denied ? port_access::denied : port_access::absent;
    return p;
}

bool backend_file_write_protected(const char* name) {
    const auto& names = sim.options.write_protected;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- the test's side ----

void sim_start(const sim_options& options) {
    // Everything from the run before goes, logs, script and callbacks alike; whatever a test
    // scripts must come after this call.
    sim = machine{};
    sim.options = options;
    sim.realtime_on = options.realtime_on;
    sim.failures_left = options.display_failures;
    sim_files_start(options.disk_free_bytes, options.lock_wait_ms);
    for (const auto& line : options.console_input) sim.console_input.push_back(line);
    platform_reset();
    mouse_set_present(options.mouse);
}

uint64_t sim_now_us() { return sim.clock_us; }
uint64_t sim_now_ms() { return sim.clock_us / 1000; }

sim_event sim_key(uint8_t cp437) { return {sim_input::key_char, cp437, 0}; }
sim_event sim_extended(uint8_t scan) { return {sim_input::key_extended, scan, 0}; }
sim_event sim_shift_down(uint8_t flag) { return {sim_input::shift_down, flag, 0}; }
sim_event sim_shift_up(uint8_t flag) { return {sim_input::shift_up, flag, 0}; }
// The lead is in microseconds, unlike the millisecond times of the script, and must fit an int.
sim_event sim_shift_down_stamped(uint8_t flag, uint64_t stamped_before_us) {
    return {sim_input::shift_down, flag, static_cast<int>(stamped_before_us)};
}
sim_event sim_move(int x, int y) { return {sim_input::mouse_move, x, y}; }
sim_event sim_button_down(uint16_t bit) { return {sim_input::mouse_down, bit, 0}; }
sim_event sim_button_up(uint16_t bit) { return {sim_input::mouse_up, bit, 0}; }
sim_event sim_freeze(uint64_t length_ms) { return {sim_input::freeze, static_cast<int>(length_ms), 0}; }

void sim_at(uint64_t time_ms, const sim_event& event) { schedule(time_ms * 1000, event); }

void sim_at(uint64_t time_ms, const std::vector<sim_step>& steps) {
    // Steps that fall on the same time are applied in the order they stand in the list.
    for (const auto& s : steps) schedule((time_ms + s.offset_ms) * 1000, s.event);
}

// Three characters from 100 with a gap of 50 come at 100, 150 and 200 ms.
void sim_type(uint64_t time_ms, const std::string& cp437, uint64_t gap_ms) {
    for (size_t i = 0; i < cp437.size(); ++i) {
        sim_at(time_ms + i * gap_ms, sim_key(static_cast<uint8_t>(cp437[i])));
    }
}

// The pointer arrives 10 ms before the press, and the button is held for 50 ms.
void sim_click(uint64_t time_ms, int x, int y, uint16_t bit) {
    sim_at(time_ms, sim_move(x, y));
    sim_at(time_ms + 10, sim_button_down(bit));
    sim_at(time_ms + 60, sim_button_up(bit));
}

// Groups for the same colour are released in the order they were added, one for each fill. Adding
// one restarts the idle time, as it does for the tone and trigger groups.
void sim_after_fill(int colour, const std::vector<sim_step>& steps) {
    sim.fill_groups.push_back({colour, steps});
    sim.last_activity_us = sim.clock_us;
}

void sim_after_tone(const std::vector<sim_step>& steps) {
    // The colour isn't looked at for tones and triggers; their groups go strictly in order.
    sim.tone_groups.push_back({0, steps});
    sim.last_activity_us = sim.clock_us;
}

void sim_after_trigger(const std::vector<sim_step>& steps) {
    sim.trigger_groups.push_back({0, steps});
    sim.last_activity_us = sim.clock_us;
}

// Only the bits 1 and 2 are used. Flags 3 with after_ms 200 and hold_ms 80 press both at 200 and
// release both at 280; flags 0 give no steps.
std::vector<sim_step> sim_shift_press(uint8_t flags, uint64_t after_ms, uint64_t hold_ms) {
    std::vector<sim_step> steps;
    for (uint8_t f : {uint8_t(1), uint8_t(2)}) {
        if (flags & f) steps.push_back({after_ms, sim_shift_down(f)});
    }
    for (uint8_t f : {uint8_t(1), uint8_t(2)}) {
        if (flags & f) steps.push_back({after_ms + hold_ms, sim_shift_up(f)});
    }
    return steps;
}

void sim_inspect(uint64_t time_ms, std::function<void()> look) {
    sim.looks.push_back(std::move(look));
    // The function was added just above, so its index is the last one.
    schedule(time_ms * 1000, {sim_input::inspect, static_cast<int>(sim.looks.size() - 1), 0});
}

bool sim_script_done() { return nothing_scripted(); }

// This and the other logs are references to the live lists, which grow as the program runs and are
// emptied by sim_start.
const std::vector<sim_tone_record>& sim_tones() { return sim.tones; }
const std::vector<sim_port_record>& sim_port_writes() { return sim.port_writes; }
const std::vector<sim_fill_record>& sim_fills() { return sim.fills; }
const std::vector<std::string>& sim_console_output() { return sim.console_output; }
int sim_presents() { return sim.presents; }
const std::vector<sim_present_record>& sim_present_log() { return sim.present_log; }
void sim_on_shown(std::function<void(const sim_present_record&)> look) { sim.on_shown = std::move(look); }
int sim_polls() { return sim.polls; }
int sim_display_opens() { return sim.opens; }
bool sim_display_is_open() { return sim.display_open; }

uint8_t sim_pixel(int x, int y) { return static_cast<uint8_t>(get_pixel(x, y)); }

// Composes the whole frame for a single pixel, into a buffer kept between calls; x and y must be
// on the screen, as they aren't checked.
uint32_t sim_rgb(int x, int y, bool with_pointer) {
    static std::vector<uint32_t> frame(screen_width * screen_height);
    compose_frame(current_picture(), frame.data(), with_pointer);
    return frame[static_cast<size_t>(y) * screen_width + x];
}

// The picture as it is drawn now, whether or not it was presented; sim_shown_frame gives the one
// last handed over.
std::vector<uint8_t> sim_frame() {
    const uint8_t* pixels = &current_picture().pixels[0][0];
    return std::vector<uint8_t>(pixels, pixels + screen_width * screen_height);
}

// Empty until the first present, and throughout when the keep_shown option is off.
std::vector<uint8_t> sim_shown_frame() { return sim.shown; }
const std::vector<sim_shown_record>& sim_shown() { return sim.shown_log; }
