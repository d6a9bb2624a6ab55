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
        const fuzz::bytes after = fuzz::file_bytes(export_file);
        fuzz::require(after.size() > 2 && after[after.size() - 2] == '\r' && after.back() == '\n',
                      "the block ends the file with CR LF");
    }
    return 0;
}
