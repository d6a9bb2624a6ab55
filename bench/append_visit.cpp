// append_visit on a large register: storing one visit in a people.dat of
// 100,000 records (it reads the whole file to number the visit, then writes
// and flushes one record), against one sequential read of the same file.
// Measured in a scratch directory on the disk of the temporary directory.
#include "bench_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "register/people_file.h"
#include "register/current_person.h"

namespace {

constexpr int records = 100000;

double sequential_read_ms() {
    const uint64_t start = monotonic_ns();
    const int fd = ::open(people_file, O_RDONLY);
    static char buffer[1 << 16];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    return static_cast<double>(monotonic_ns() - start) / 1e6;
}

}  // namespace

int main() {
    std::printf("append_visit on a people.dat of %d records\n", records);
    std::string dir = (std::filesystem::temp_directory_path() / "pptb-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    std::filesystem::current_path(dir);

    // A register of many people, three visits each.
    std::vector<person_record> all(records);
    for (int i = 0; i < records; ++i) {
        set_counted_text(all[i].name, "PERSON " + std::to_string(i / 3));
        set_counted_text(all[i].group, "GROUP");
        all[i].visit_no = static_cast<int16_t>(i % 3 + 1);
    }
    {
        const int fd = ::open(people_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, all.data(), all.size() * sizeof(person_record)) < 0) return 1;
        ::close(fd);
    }

    std::vector<double> append_ms, read_ms;
    for (int i = 0; i < 20; ++i) {
        read_ms.push_back(sequential_read_ms());
        register_reset();
        set_counted_text(current_person.name, "person 7");
        const uint64_t start = monotonic_ns();
        append_visit();
        append_ms.push_back(static_cast<double>(monotonic_ns() - start) / 1e6);
    }
    const double append = quantile_of(append_ms, 0.5);
    const double read = quantile_of(read_ms, 0.5);
    std::printf("  append_visit: median %.2f ms (visit number %d), max %.2f ms\n", append, current_person.visit_no,
                quantile_of(append_ms, 1.0));
    std::printf("  one sequential read of the %.1f MB file: median %.2f ms\n",
                static_cast<double>(records) * sizeof(person_record) / 1e6, read);
    std::printf("  ratio append_visit / read: %.2f (the write and its flush to the disk come on top of the read)\n",
                append / read);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return 0;
}
