/*
 * Searches for font 3 in the given directory, then in the installed ones in their listed order.
 * The first that loads ends the search, and its place is kept until the next search or reset.
 */
#include "platform/font_places.h"

#include "platform/backend.h"
#include "platform/text.h"

namespace {
struct place_record {
    std::string found;  // where font 3 was last loaded from; empty when nowhere
};
place_record place;
}  // namespace

bool find_sans_serif_font(const std::string& directory) {
    place = {};
    if (load_sans_serif_font(directory)) {
        place.found = directory.empty() ? "." : directory;
        return true;
    }
    for (const std::string& installed : backend_data_dirs()) {
        if (load_sans_serif_font(installed)) {
            place.found = installed;
            return true;
        }
    }
    return false;
}

const std::string& sans_serif_font_place() { return place.found; }

void fonts_reset() {
    sans_serif_font_unload();
    place = {};
}
