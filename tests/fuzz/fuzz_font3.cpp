// The file of font 3 (sans.jhf), read when the screen opens, and text drawn
// in font 3 at several sizes: every byte and a line of the instructions.
#include "fuzz_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_machine(false);
    fuzz::write_file(sans_serif_font_file, data, size);
    fuzz::run([] {
        init_graphics();
        std::string every_byte;
        for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
        for (int text_size : {0, 1, 4, 10}) {
            set_text_style(sans_serif_font, 0, text_size);
            set_text_justify(center_text, center_text);
            out_text_xy(320, 240, every_byte);
            out_text_xy(320, 100, "To start the test press <Enter> - for exit <Esc>");
            fuzz::require(text_width("") == 0, "an empty text is 0 wide");
            fuzz::require(text_height("A") > 0, "text has a height");
        }
        close_graph();
    });
    return 0;
}
