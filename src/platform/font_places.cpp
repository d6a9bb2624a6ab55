#include "font_places.h"

#include "backend.h"
#include "text.h"

bool find_sans_serif_font(const std::string& directory) {
    if (load_sans_serif_font(directory)) return true;
    for (const std::string& installed : backend_data_dirs()) {
        if (load_sans_serif_font(installed)) return true;
    }
    return false;
}
