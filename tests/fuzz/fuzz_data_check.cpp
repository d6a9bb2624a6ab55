// pptb-data check on one damaged file: byte 0 chooses the file (people.dat,
// the five settings files, export.txt, trials.csv), the rest is its bytes.
// Every finding names its file.
#include <cstdint>
#include <string>

#include "data/data_tool.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const names[] = {"people.dat", "colors.dat", "color.dat",  "sounds.dat",
                                        "sound.dat",  "speed.dat",  "export.txt", "trials.csv"};
    const std::string name = names[data[0] % 8];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> findings;
    switch (data[0] % 8) {
    case 0: findings = register_findings(name, bytes); break;
    case 6: findings = export_findings(name, bytes); break;
    case 7: findings = trials_findings(name, bytes); break;
    default: findings = settings_findings(name, bytes); break;
    }
    for (const std::string& f : findings) {
        fuzz::require(f.compare(0, name.size(), name) == 0, "a finding names its file");
    }
    return 0;
}
