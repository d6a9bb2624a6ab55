// Opening the screen at start-up, and its failure paths.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {
// Runs init_graphics under sim_run with scripted failures and console answers, then checks the
// exit code, the console lines and the number of display openings. A result of -1 means that it
// returned to its caller, and other values are the codes it halted with. A failed opening prints
// an error and this prompt, and the answer becomes the directory for the next attempt. Options
// take effect through start(), so they must be set before it.
const std::string prompt = "Sisesta täielik tee BGI failideni vôi \"q\", et lôpetada:";

class graphics_start_test : public sim_test {};
}  // namespace

TEST_F(graphics_start_test, opens_at_the_first_attempt_without_files_or_text) {
    EXPECT_EQ(sim_run([] { init_graphics(); }), -1);
    EXPECT_TRUE(sim_display_is_open());
    EXPECT_EQ(sim_display_opens(), 1);
    EXPECT_TRUE(sim_console_output().empty());
}

TEST_F(graphics_start_test, retries_with_each_answer_until_q) {
    sim_options o;
    // The display does not open at all here, so the answers alone decide when it ends.
    o.display = false;
    o.console_input = {"Q", "", "/opt/bgi", "q", "never read"};
    start(o);
    EXPECT_EQ(sim_run([] { init_graphics(); }), 0);
    // "Q" and "" are directories to try; only "q" ends the program.
    EXPECT_EQ(sim_display_opens(), 4);
    // The first attempt and the three after "Q", "" and "/opt/bgi" make four, with two lines each.
    // The last input stays unread because "q" comes before it.
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back("Graphics hardware not detected");
        expected.push_back(prompt);
    }
    EXPECT_EQ(sim_console_output(), expected);
}

TEST_F(graphics_start_test, a_later_attempt_may_succeed) {
    sim_options o;
    o.display_failures = 1;
    o.console_input = {"/usr/lib/bgi"};
    start(o);
    EXPECT_EQ(sim_run([] { init_graphics(); }), -1);
    EXPECT_TRUE(sim_display_is_open());
    EXPECT_EQ(sim_console_output().size(), 2u);
    // The answer stays as the font directory after the screen has opened.
    EXPECT_EQ(graph.font_path, "/usr/lib/bgi");
}

TEST_F(graphics_start_test, end_of_input_ends_with_code_1) {
    sim_options o;
    o.display = false;
    // The one empty answer leads to a second attempt. Its prompt then finds no more input, so
    // there are two openings and four lines.
    o.console_input = {""};
    start(o);
    EXPECT_EQ(sim_run([] { init_graphics(); }), 1);
    EXPECT_EQ(sim_display_opens(), 2);
    EXPECT_EQ(sim_console_output().size(), 4u);
}

TEST_F(graphics_start_test, registration_failures) {
    struct case_t {
        const char* image;
        int code;
        std::vector<std::string> output;
    };
    const std::vector<case_t> cases = {
        {"TRIP", 0, {}},
        {"LITT", 0, {}},
        {"EGAVGA", 1, {"Error registering driver: Invalid device driver file (EGAVGA.BGI)"}},
    };
    for (const auto& c : cases) {
        sim_options o;
        o.failing_images = {c.image};
        start(o);
        EXPECT_EQ(sim_run([] { init_graphics(); }), c.code) << c.image;
        EXPECT_EQ(sim_console_output(), c.output) << c.image;
        // Registration comes before the display is opened, so a failure there leaves the count at
        // 0. The driver's failure is the one that prints a message.
        EXPECT_EQ(sim_display_opens(), 0) << c.image;
    }
}

TEST_F(graphics_start_test, the_prompts_directory_is_used_as_typed) {
    // A directory whose name has letters outside ASCII, one of them (õ)
    // without a code page 437 byte: the path must reach the file system as
    // the UTF-8 bytes that were typed.
    const std::string typed = (std::filesystem::current_path() / "J\xc3\xb5geva \xc3\xbc\x6d\x62rus").string();
    std::filesystem::create_directory(typed);
    std::filesystem::copy_file(PPTB_SANS_FONT_FILE, typed + "/sans.jhf");
    sim_options o;
    o.display_failures = 1;
    o.console_input = {typed};
    start(o);
    EXPECT_EQ(sim_run([] { init_graphics(); }), -1);
    EXPECT_EQ(graph.font_path, typed);
    set_text_style(sans_serif_font, 0, 0);
    // This width is taken before the load below, which fails and leaves font 3 without the typed
    // directory's file. A changed width then shows that the file had been in use.
    const int loaded_width = text_width("Wide words");
    EXPECT_FALSE(load_sans_serif_font(typed + "-missing"));
    EXPECT_NE(text_width("Wide words"), loaded_width) << "font 3 was read from the typed directory";
}
