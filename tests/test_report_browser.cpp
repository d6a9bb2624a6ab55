// The report in a real browser: Debian's chromium, headless, with a font
// configuration of its own (DejaVu alone), renders the page of a visit of
// all five tests to PNG and to PDF. Every plot is there, the numbers of the
// printed page are people.dat's and trials.csv's, the PDF has at most three
// numbered pages, the page is no wider than a phone's screen at 390 px, and
// the picture is the committed one
// (docs/screens/report.png) but for small differences of the font's
// rendering. PPTB_UPDATE_PICTURES=1 writes the picture anew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "csv_reader.h"
#include "png_read.h"
#include "lab/person_record.h"
#include "report_fixture.h"
#include "lab_file_support.h"
#include "sim_fixture.h"

namespace {

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The page as laid out `width` px wide: how wide its content is.
long laid_out_width(const std::string& page, int width);

// Runs a shell command; its exit code.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A font configuration of DejaVu alone, the fonts the page names, so that
// the page is drawn alike whatever other fonts the machine has.
std::string fixed_fonts() {
    const std::string dir = std::filesystem::absolute("fontconfig").string();
    std::filesystem::create_directories(dir + "/cache");
    std::ofstream(dir + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                          "<fontconfig>\n<dir>/usr/share/fonts/truetype/dejavu</dir>\n<cachedir>"
                                       << dir << "/cache</cachedir>\n</fontconfig>\n";
    return dir + "/fonts.conf";
}

// chromium headless with a new empty profile and the fixed fonts, nothing
// fetched or updated, bounded in time.
int chromium(const std::string& what, const std::string& page) {
    static int profiles = 0;
    const std::string profile = "profile-" + std::to_string(++profiles);
    std::filesystem::create_directory(profile);
    std::string command = "FONTCONFIG_FILE=" + fixed_fonts() + " timeout 120 chromium --headless --disable-gpu --disable-quic --no-first-run "
                          "--disable-background-networking --disable-component-update --disable-sync "
                          "--hide-scrollbars --force-device-scale-factor=1 --user-data-dir=" +
                          std::filesystem::absolute(profile).string();
    if (geteuid() == 0) command += " --no-sandbox";
    return run(command + " " + what + " file://" + std::filesystem::absolute(page).string() + " >chromium.log 2>&1");
}

long laid_out_width(const std::string& page, int width) {
    // Headless chromium's window is at least 500 px wide, so the page goes
    // into a frame of the width (a viewport of its own, as a phone's).
    std::string doc;
    for (char c : file_text(page)) {
        if (c == '&') doc += "&amp;";
        else if (c == '"') doc += "&quot;";
        else doc += c;
    }
    write_file("measure.html", "<!DOCTYPE html><html><body style=\"margin:0\"><iframe id=\"f\" style=\"border:0\" width=\"" +
                                   std::to_string(width) + "\" height=\"900\" srcdoc=\"" + doc +
                                   "\"></iframe><script>window.onload = () => document.body.setAttribute('data-width', "
                                   "document.getElementById('f').contentDocument.documentElement.scrollWidth);"
                                   "</script></body></html>");
    if (chromium("--window-size=900,900 --virtual-time-budget=10000 --dump-dom", "measure.html") != 0) return -1;
    const std::string dom = file_text("chromium.log");
    const size_t at = dom.find("data-width=\"");
    return at == std::string::npos ? -1 : std::atol(dom.c_str() + at + 12);
}

std::string seconds(const real6& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", from_real6(r));
    return text;
}

// The text with every run of white space as one space.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    return out;
}

class report_browser_test : public sim_test {
protected:
    // PROGRAM_TEST_KEEP=/some/dir keeps the files of a failed test.
    void TearDown() override {
        if (const char* keep = std::getenv("PROGRAM_TEST_KEEP"); keep && HasFailure()) {
            std::filesystem::create_directories(keep);
            for (const char* f : {"report.html", "report.pdf", "report.png", "report.txt", "people.dat", "trials.csv"}) {
                std::error_code ec;
                std::filesystem::copy_file(f, std::string(keep) + "/" + f,
                                           std::filesystem::copy_options::overwrite_existing, ec);
            }
        }
        sim_test::TearDown();
    }
};

}  // namespace

TEST_F(report_browser_test, chromium_renders_every_plot_the_stored_and_logged_numbers_on_at_most_three_pages) {
    if (!have("chromium") || !have("pdftotext") || !have("pdfinfo")) GTEST_SKIP() << "chromium or poppler-utils missing";
    std::vector<person_record> records = report_fixture::other_visits();
    // An earlier visit of the person, without trials: the page shows the
    // change since.
    person_record earlier{};
    set_counted_text(earlier.name, "ANN-MARIE O'NEIL");
    set_counted_text(earlier.group, "SPORT");
    earlier.age = 34;
    earlier.year = 2026;
    earlier.month = 11;
    earlier.day = 20;
    earlier.visit_no = 1;
    earlier.shade_results[0] = {6, to_real6(0.540)};
    for (int s = 0; s < 3; ++s) earlier.rt_colour_results[s] = {to_real6(0.330), to_real6(0.310)};
    records.push_back(earlier);
    records.push_back(report_fixture::log_full_visit(long(records.size()) + 1, 2));
    write_file("people.dat", std::string(reinterpret_cast<const char*>(records.data()),
                                         records.size() * sizeof(person_record)));
    ASSERT_EQ(run("SOURCE_DATE_EPOCH=1782777600 " + std::string(PPTB_DATA_PROGRAM) + " report . --record 32 --lab-name 'Sports lab North' >report.html 2>report.err"), 0)
        << file_text("report.err");

    ASSERT_EQ(chromium("--print-to-pdf=report.pdf --no-pdf-header-footer", "report.html"), 0) << file_text("chromium.log");
    ASSERT_EQ(run("pdfinfo report.pdf >report.info"), 0);
    const std::string info = file_text("report.info");
    const size_t pages_at = info.find("Pages:");
    ASSERT_NE(pages_at, std::string::npos);
    const int pages = std::atoi(info.c_str() + pages_at + 6);
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 3);

    // The printed page's text.
    ASSERT_EQ(run("pdftotext -layout report.pdf report.txt"), 0);
    const std::string text = squeezed(file_text("report.txt"));
    const person_record& p = records.back();
    EXPECT_NE(text.find("Name: ANN-MARIE O'NEIL"), std::string::npos);
    EXPECT_NE(text.find("Results of Ann-Marie O'Neil (in the register: ANN-MARIE O'NEIL)"), std::string::npos);
    EXPECT_NE(text.find("Sports lab North"), std::string::npos);
    EXPECT_NE(text.find("Examiner:"), std::string::npos);
    // Each page numbered.
    for (int page = 1; page <= pages; ++page) {
        const std::string number = "Page " + std::to_string(page) + " of " + std::to_string(pages);
        EXPECT_NE(text.find(number), std::string::npos) << number;
    }
    EXPECT_NE(text.find("Date: 22/12/2026"), std::string::npos);
    // Every stored value, read from people.dat, in its row of the results
    // table as the screen shows it.
    std::vector<person_record> stored(records.size());
    const std::string people = file_text("people.dat");
    ASSERT_EQ(people.size(), stored.size() * sizeof(person_record));
    std::memcpy(stored.data(), people.data(), people.size());
    const person_record& s = stored.back();
    struct row_t { const char* label; std::string cells; };
    std::vector<row_t> rows;
    auto score = [](int16_t v) { return std::to_string(v); };
    const discrimination_result* d[3] = {s.shade_results, s.speed_results, s.pitch_results};
    const char* labels[3] = {"Colour", "Speed", "Sound"};
    for (int t = 0; t < 3; ++t) {
        std::string cells;
        for (int k = 0; k < 3; ++k) cells += " " + score(d[t][k].score) + " " + seconds(d[t][k].time);
        rows.push_back({labels[t], cells});
    }
    const reaction_time_result* rt[2] = {s.rt_colour_results, s.rt_sound_results};
    for (int t = 0; t < 2; ++t) {
        std::string cells;
        for (int k = 0; k < 3; ++k) cells += " " + seconds(rt[t][k].left_time) + " " + seconds(rt[t][k].right_time);
        rows.push_back({t == 0 ? "RT Colour" : "RT Sound", cells});
    }
    for (const row_t& row : rows) {
        EXPECT_NE(text.find(std::string(row.label) + row.cells), std::string::npos) << row.label << row.cells;
    }
    EXPECT_EQ(std::memcmp(&p, &s, sizeof p), 0);

    // Every trial of trials.csv, in trial order, on its setting's line (in
    // ms; the speed test's hundredths times ten).
    csv log;
    ASSERT_TRUE(test_read_csv(file_text("trials.csv"), log));
    ASSERT_EQ(log.size(), 1u + 3 * (3 * 12 + 2 * 24));
    const char* tests[5] = {"shade", "speed", "pitch", "rt_colour", "rt_sound"};
    for (int t = 0; t < 5; ++t) {
        EXPECT_NE(text.find(std::string(t < 3 ? labels[t] : t == 3 ? "RT Colour" : "RT Sound")), std::string::npos);
        for (int setting = 1; setting <= 3; ++setting) {
            for (const char* hand : t < 3 ? std::vector<const char*>{""} : std::vector<const char*>{"left", "right"}) {
                std::string line = "S" + std::to_string(setting) + (t < 3 ? "" : " ") + hand;
                for (size_t i = 1; i < log.size(); ++i) {
                    const auto& c = log[i];
                    if (c[5] != tests[t] || c[6] != std::to_string(setting) || (t >= 3 && c[10] != hand)) continue;
                    line += " " + std::to_string(std::stoll(c[12]) * (c[13] == "cs" ? 10 : 1)) + (c[11] == "0" ? "\u2717" : "");
                }
                EXPECT_NE(text.find(line), std::string::npos) << line;
            }
        }
    }
    // The two marked trials, listed.
    EXPECT_NE(text.find("setting 1, trial 5, left: 8500 ms, over three times the median"), std::string::npos);
    EXPECT_NE(text.find("setting 2, trial 3, right: 80 ms, below 100 ms"), std::string::npos);

    // Each test's plot, drawn: the page as the browser laid it out.
    ASSERT_EQ(chromium("--dump-dom", "report.html"), 0);
    const std::string dom = file_text("chromium.log");
    for (const char* test : tests) {
        const size_t at = dom.find(std::string("id=\"plot-") + test + "\"");
        ASSERT_NE(at, std::string::npos) << test;
        EXPECT_NE(dom.find("<svg", at), std::string::npos) << test;
    }

    // On a phone 390 px wide, and on A4's width, nothing wider than the
    // screen (no scrolling sideways).
    EXPECT_LE(laid_out_width("report.html", 390), 390);
    EXPECT_GT(laid_out_width("report.html", 390), 0);
    EXPECT_LE(laid_out_width("report.html", 794), 794);

    // The picture at a glance: the committed one but for at most 1 % of
    // pixels that differ by more than a little.
    ASSERT_EQ(chromium("--screenshot=report.png --window-size=794,2000", "report.html"), 0) << file_text("chromium.log");
    const std::string golden_path = std::string(PPTB_SOURCE_DIR) + "/docs/screens/report.png";
    if (std::getenv("PPTB_UPDATE_PICTURES")) std::filesystem::copy_file("report.png", golden_path,
                                                                        std::filesystem::copy_options::overwrite_existing);
    rgb_picture seen, want;
    ASSERT_TRUE(read_png(file_text("report.png"), seen));
    ASSERT_TRUE(read_png(file_text(golden_path), want)) << golden_path;
    ASSERT_EQ(seen.width, want.width);
    ASSERT_EQ(seen.height, want.height);
    size_t differ = 0;
    for (size_t i = 0; i < seen.rgb.size(); i += 3) {
        int most = 0;
        for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(int(seen.rgb[i + k]) - int(want.rgb[i + k])));
        differ += most > 64;
    }
    const size_t pixels = seen.rgb.size() / 3;
    EXPECT_LE(differ, pixels / 100) << differ << " of " << pixels << " pixels differ";
}
