// export.txt as the export finds it, with the visit to export: the first
// 206 bytes of the input are the visit's record (zero where the input is
// shorter), the rest the file.
#include "fuzz_support.h"
#include "register/export.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t record = std::min(size, sizeof current_person);
    fuzz::fresh_machine(false);
    std::memcpy(&current_person, data, record);
    fuzz::write_file(export_file, data + record, size - record);
    if (fuzz::run([] { export_results(); })) {
        // Only an end mark in the last 128 bytes, and what follows it, goes.
        const fuzz::bytes after = fuzz::file_bytes(export_file);
        const size_t old = size - record, kept = old > 128 ? old - 128 : 0;
        fuzz::require(after.size() > kept && std::memcmp(after.data(), data + record, kept) == 0,
                      "the file before its last 128 bytes is kept");
        const std::string end = "\r\n , \r\n";
        fuzz::require(after.size() >= end.size() &&
                          std::memcmp(after.data() + after.size() - end.size(), end.data(), end.size()) == 0,
                      "the block ends the file");
    }
    return 0;
}
