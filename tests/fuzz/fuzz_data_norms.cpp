// pptb-data's reading of a frozen norm set on arbitrary bytes: it never
// crashes, says why when it refuses, and a set it takes is ascending and
// finite, and is written back as text it reads as the same set.
#include <cmath>
#include <cstdint>
#include <string>

#include "data/norm_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    norm_sample set;
    std::string problem;
    if (!parse_norm_file(text, set, problem)) {
        fuzz::require(!problem.empty(), "a refusal says why");
        fuzz::require(problem.find('\n') == std::string::npos, "in one line");
        return 0;
    }
    for (const auto& test : set.values) {
        for (const auto& setting : test) {
            for (const auto& values : setting) {
                for (size_t i = 0; i < values.size(); ++i) {
                    fuzz::require(std::isfinite(values[i]), "finite values");
                    fuzz::require(i == 0 || values[i - 1] <= values[i], "ascending values");
                }
            }
        }
    }
    norm_sample again;
    fuzz::require(parse_norm_file(norm_file_text(set), again, problem), "its own text reads back");
    fuzz::require(norm_file_text(again) == norm_file_text(set), "as the same set");
    return 0;
}
