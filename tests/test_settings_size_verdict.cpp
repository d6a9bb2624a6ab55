// One verdict on a settings file's size, however it is asked for: start-up's
// loading (exit code and the values loaded), the station state (pptb
// --check) and pptb-data check say the same of every size of each of the
// five files.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "data/data_tool.h"
#include "settings/settings_files.h"
#include "settings_support.h"
#include "shell/station.h"

namespace {

using settings_support::bytes;
using settings_support::counting_bytes;

enum class verdict { fewer, cut_short, whole, longer };

struct size_case {
    const char* what;
    long records;  // size = records * r + extra
    long extra;
    verdict expected;
};

const size_case sizes[] = {
    {"0", 0, 0, verdict::fewer},         {"r-1", 1, -1, verdict::cut_short}, {"r", 1, 0, verdict::fewer},
    {"3r-1", 3, -1, verdict::cut_short}, {"3r", 3, 0, verdict::whole},       {"3r+1", 3, 1, verdict::longer},
    {"4r+1", 4, 1, verdict::longer},
};

// The verdict's words in pptb-data check: the start of the finding on the
// file's size, or "" for none.
std::string check_words(verdict v, long size) {
    switch (v) {
    case verdict::fewer: return size == 0 ? "empty; its test runs with every setting 0" : "only 1 of 3 settings";
    case verdict::cut_short: return "pptb stops at start-up with a read error";
    case verdict::whole: return "";
    case verdict::longer: return "only the first 3 are used";
    }
    return "";
}

settings_file_state station_words(verdict v) {
    switch (v) {
    case verdict::fewer: return settings_file_state::too_short;
    case verdict::cut_short: return settings_file_state::cut_short;
    case verdict::whole: return settings_file_state::found;
    case verdict::longer: return settings_file_state::too_long;
    }
    return settings_file_state::missing;
}

// The lines of check about `name` itself (not about one of its settings).
std::vector<std::string> size_findings(const std::string& name) {
    std::ostringstream out, err;
    check_lab("", out, err);
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
        if (line.rfind(name + ": ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

class settings_size_verdict_test : public sim_test {};

}  // namespace

TEST_F(settings_size_verdict_test, start_up_the_station_state_and_check_agree_on_every_size) {
    for (int i = 0; i < settings_file_count; ++i) {
        const settings_file_layout& file = settings_file_layouts[i];
        const long r = file.record_size;
        for (const size_case& c : sizes) {
            SCOPED_TRACE(std::string(file.name) + " of " + c.what + " bytes");
            const long size = c.records * r + c.extra;
            const bytes content = counting_bytes(static_cast<size_t>(size), 1);
            for (const settings_file_layout& other : settings_file_layouts) std::remove(other.name);
            settings_support::write_file(file.name, content);

            // Start-up: the bytes it reads (at most three records) are in
            // the table, the rest of it is 0; a record cut short stops it.
            start({});
            settings_reset();
            const int code = sim_run([] { load_settings(); });
            EXPECT_EQ(code, c.expected == verdict::cut_short ? 100 : -1);
            const size_t read = static_cast<size_t>(std::min(size, settings_count * r));
            bytes loaded(content.begin(), content.begin() + static_cast<long>(read));
            loaded.resize(static_cast<size_t>(settings_count * r), 0);
            EXPECT_EQ(settings_support::all_images().at(file.name), loaded);

            // The station state: usable exactly when start-up loads three
            // settings.
            start({});
            station_reset();
            station_refresh();
            EXPECT_EQ(station.settings[i].state, station_words(c.expected));
            EXPECT_EQ(settings_file_usable(station.settings[i].state),
                      c.expected == verdict::whole || c.expected == verdict::longer);

            // pptb-data check.
            const std::vector<std::string> found = size_findings(file.name);
            const std::string words = check_words(c.expected, size);
            if (words.empty()) {
                EXPECT_TRUE(found.empty()) << found[0];
            } else {
                ASSERT_EQ(found.size(), 1u);
                EXPECT_NE(found[0].find(words), std::string::npos) << found[0];
            }
        }
    }
    station_reset();
}
