// kill -9 at random moments of a station that stores visits, saves the
// settings and exports in a loop: after every kill each file is whole:
// people.dat whole records numbered without a gap, each settings file the
// old or the new content, export.txt whole blocks.
#include <signal.h>

#include <filesystem>
#include <map>
#include <random>

#include "process_support.h"
#include "register/export.h"
#include "register/people_file.h"
#include "register_fixture.h"
#include "settings/settings_files.h"
#include "settings_support.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> names = {"ANNA", "BERT", "CARL"};
constexpr uint8_t old_byte = 0x11, new_byte = 0x22;  // every byte of a settings file

template <class T>
void fill_table(T (&table)[settings_count + 1], uint8_t value) {
    std::memset(&table[1], value, settings_count * sizeof(T));
}

void fill_tables(uint8_t value) {
    fill_table(shade_settings, value);
    fill_table(rt_colour_settings, value);
    fill_table(pitch_settings, value);
    fill_table(rt_sound_settings, value);
    fill_table(speed_settings, value);
}

// The station: visits, settings and exports until it is killed. It tells
// the test through `ready` that it has started. Exit code: which step failed.
int station(int ready) {
    sim_start({});
    register_reset();
    settings_reset();
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) return 9;
    for (int i = 0;; ++i) {
        current_person = person_record{};
        set_counted_text(current_person.name, names[static_cast<size_t>(i) % names.size()]);
        current_person.age = 20;
        if (sim_run([] { append_visit(); }) != -1) return 10;
        fill_tables(i % 2 == 0 ? new_byte : old_byte);
        if (sim_run([] { save_settings(); }) != -1) return 11;
        if (sim_run([] { export_results(); }) != -1) return 12;
    }
}

class crash_test : public register_test {};

}  // namespace

TEST_F(crash_test, kills_at_random_moments_leave_every_file_whole) {
    fill_tables(old_byte);
    save_settings();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> pause_us(0, 6000);
    constexpr int kills = 100;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = process_support::spawn([&] {
            ::close(ready[0]);
            return station(ready[1]);
        });
        ASSERT_GT(pid, 0);
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the station started";
        ::close(ready[0]);
        const timespec pause{0, pause_us(random) * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the station stopped by itself with code " << WEXITSTATUS(status);

        // people.dat: whole records, each name's visits numbered 1, 2, 3, ...
        const bytes people = file_bytes(people_file);
        ASSERT_EQ(people.size() % sizeof(person_record), 0u);
        std::map<std::string, int> visits;
        for (size_t at = 0; at < people.size(); at += sizeof(person_record)) {
            person_record r;
            std::memcpy(&r, people.data() + at, sizeof r);
            const std::string name = counted_text(r.name);
            ASSERT_NE(std::find(names.begin(), names.end(), name), names.end());
            ASSERT_EQ(r.visit_no, ++visits[name]);
        }
        // Each settings file: all old or all new.
        for (const auto& [name, size] : settings_support::complete_sizes) {
            const bytes content = file_bytes(name);
            EXPECT_TRUE(content == bytes(size, old_byte) || content == bytes(size, new_byte)) << name;
        }
        // export.txt: whole blocks of 13 lines.
        const bytes exported = file_bytes(export_file);
        const std::string text(exported.begin(), exported.end());
        size_t lines = 0;
        for (size_t at = 0; at < text.size();) {
            const size_t eol = text.find("\r\n", at);
            ASSERT_NE(eol, std::string::npos) << "a line cut short";
            if (lines % 13 == 0) {
                EXPECT_EQ(text.compare(at, 7, "Name : "), 0);
            }
            ++lines;
            at = eol + 2;
        }
        EXPECT_EQ(lines % 13, 0u);
        EXPECT_TRUE(std::none_of(fs::directory_iterator("."), fs::directory_iterator(), [](const auto& e) {
            return e.path().filename().string().rfind("people-unsaved-", 0) == 0;
        })) << "no visit needed rescuing";
        // A killed save leaves its new file, which the next save of that
        // file removes: at most one for each settings file.
        EXPECT_LE(std::count_if(fs::directory_iterator("."), fs::directory_iterator(), [](const auto& e) {
                      return e.path().filename().string().find(".new-") != std::string::npos;
                  }),
                  5);
    }
}
