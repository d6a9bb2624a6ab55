#include "platform/font_places.h"

#include "platform/backend.h"
#include "platform/text.h"

namespace {
std::string found_place;
}  // namespace

bool find_sans_serif_font(const std::string& directory) {
    found_place.clear();
    if (load_sans_serif_font(directory)) {
        found_place = directory.empty() ? "." : directory;
        return true;
    }
    for (const std::string& installed : backend_data_dirs()) {
        if (load_sans_serif_font(installed)) {
            found_place = installed;
            return true;
        }
    }
    return false;
}

const std::string& sans_serif_font_place() { return found_place; }

void fonts_reset() {
    sans_serif_font_unload();
    found_place.clear();
}
