// Where font 3's file is found: the driver-and-font directory first (the
// lab, or the directory typed at the graphics prompt), then the program's
// installed data directories in their order, then nowhere (font 0 at size 1).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "sim_fixture.h"
#include "platform/text.h"
#include "ui/graphics_start.h"

namespace {
namespace fs = std::filesystem;

// Two good font files that draw "Wave" at different widths, and a bad one.
const fs::path sans_file = PPTB_SANS_FONT_FILE;
// A second font from the same directory, so both files must be present there.
const fs::path other_file = sans_file.parent_path() / "rowmant.jhf";
const std::string bad_font = "not a font";

// Whichever font is chosen, the file gets the name the loader looks for. "bad" writes text that is
// no font, "sans" copies the sans font, and any other word copies the second one.
void put(const fs::path& dir, const std::string& which) {
    fs::create_directories(dir);
    const fs::path to = dir / sans_serif_font_file;
    if (which == "bad") {
        std::ofstream(to, std::ios::binary) << bad_font;
    } else {
        fs::copy_file(which == "sans" ? sans_file : other_file, to, fs::copy_options::overwrite_existing);
    }
}

// The width of one fixed word serves as the fingerprint of the font file in use, since the loader
// does not tell where it found it.
int wave_width() {
    set_text_style(sans_serif_font, 0, 0);
    return text_width("Wave");
}

class font_places_test : public sim_test {};
}  // namespace

TEST_F(font_places_test, the_lab_comes_first_then_each_installed_directory_then_font_0) {
    put("probe", "sans");
    // Both fonts are loaded by hand first to get their reference widths. If these were equal, no
    // case below could tell which file was taken.
    ASSERT_TRUE(load_sans_serif_font("probe"));
    const int sans_width = wave_width();
    put("probe", "other");
    ASSERT_TRUE(load_sans_serif_font("probe"));
    const int other_width = wave_width();
    ASSERT_NE(sans_width, other_width);
    // Font 0 is 8 pixels a character at size 1, so the four letters take 32.
    const int font_0_width = 8 * 4;

    const fs::path here = fs::current_path();
    struct case_t {
        const char* what;
        std::string lab;                                  // "", "sans", "other", "bad"
        std::vector<std::pair<std::string, std::string>> installed;  // directory, file
        int width;
    };
    const std::vector<case_t> cases = {
        {"the lab's own copy", "other", {{"share1", "sans"}}, other_width},
        {"the installed copy", "", {{"share1", "sans"}}, sans_width},
        {"a bad lab copy falls through", "bad", {{"share1", "sans"}}, sans_width},
        {"the second installed place", "", {{"missing", ""}, {"share2", "other"}}, other_width},
        {"a bad installed copy falls through", "", {{"share1", "bad"}, {"share2", "other"}}, other_width},
        {"nowhere", "", {{"missing", ""}}, font_0_width},
        {"no installed place", "", {}, font_0_width},
    };
    for (const case_t& c : cases) {
        // Files left from the case before would be found again and hide a wrong search order.
        fs::remove_all("share1");
        fs::remove_all("share2");
        fs::remove(sans_serif_font_file);
        if (!c.lab.empty()) put(".", c.lab);
        sim_options options;
        for (const auto& [dir, file] : c.installed) {
            // An empty file name lists the directory without creating it, which gives a search
            // place that does not exist.
            if (!file.empty()) put(dir, file);
            options.data_dirs.push_back((here / dir).string());
        }
        start(options);
        init_graphics();
        EXPECT_EQ(wave_width(), c.width) << c.what;
    }
}

TEST_F(font_places_test, a_directory_typed_at_the_prompt_comes_before_the_installed_copy) {
    put("bgi", "other");
    put("share", "sans");
    sim_options options;
    // One failed opening brings up the prompt. The answer "bgi" becomes the font directory and the
    // second attempt succeeds.
    options.display_failures = 1;
    options.console_input = {"bgi"};
    options.data_dirs = {(fs::current_path() / "share").string()};
    start(options);
    init_graphics();
    const int typed = wave_width();
    // Loading straight from each directory gives the widths to compare with: the typed one must
    // match and the installed one must differ.
    ASSERT_TRUE(load_sans_serif_font("bgi"));
    EXPECT_EQ(typed, wave_width());
    ASSERT_TRUE(load_sans_serif_font("share"));
    EXPECT_NE(typed, wave_width());
}
