// Console text, the run-time error report and the file primitives.
#include <fcntl.h>

#include <fstream>

#include "base/cp437.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {
// Each test runs on the simulated station of sim_test: sim_run calls a lambda and returns the exit
// code it halted with, and sim_console_output holds the printed lines. Input files are made by
// std::ofstream temporaries, which close at the end of their statement, so their bytes are on disk
// before the file primitives open them.
class console_files_test : public sim_test {};
}  // namespace

TEST_F(console_files_test, runtime_error_report_closes_graphics_and_exits_with_the_code) {
    init_graphics();
    EXPECT_EQ(sim_run([] { runtime_error_report(101, "append_visit"); }), 101);
    EXPECT_FALSE(sim_display_is_open());
    EXPECT_EQ(sim_console_output(), (std::vector<std::string>{"Runtime error 101 at append_visit"}));
}

TEST_F(console_files_test, opening_reports_error_numbers) {
    data_file f;
    EXPECT_EQ(file_open_existing(f, "missing.dat", 1, file_access::read_only), io_file_not_found);
    EXPECT_EQ(file_open_existing(f, "nodir/x.dat", 1, file_access::read_only), io_path_not_found);
    std::filesystem::create_directory("adir");
    EXPECT_EQ(file_open_existing(f, "adir", 1, file_access::read_only), io_access_denied);
}

TEST_F(console_files_test, a_short_record_is_read_error_100) {
    std::ofstream("five.dat") << "abcde";
    data_file f;
    ASSERT_EQ(file_open_existing(f, "five.dat", 3, file_access::read_only), 0);
    char rec[3];
    file_read_record(f, rec, "first");
    // Bytes "de" remain after "abc", so this is not the end, yet they cannot fill a 3-byte record.
    EXPECT_FALSE(file_at_end(f, "x"));
    EXPECT_EQ(sim_run([&] { file_read_record(f, rec, "second"); }), 100);
    EXPECT_EQ(sim_console_output().back(), "Runtime error 100 at second");
    file_close(f, "close");
}

TEST_F(console_files_test, a_full_disk_is_write_error_101_after_what_fitted) {
    sim_options o;
    o.disk_free_bytes = 10;
    start(o);
    std::ofstream("out.dat");
    data_file f;
    ASSERT_EQ(file_open_existing(f, "out.dat", 1, file_access::read_write), 0);
    file_write_bytes(f, "0123456", 7, "first");
    // Seven of the 10 bytes are used, so "789" fits and "ab" does not; the error comes back as a
    // result instead of halting.
    EXPECT_EQ(file_try_write(f, "789ab", 5), 101);
    EXPECT_EQ(file_size_bytes(f, "size"), 10);
    file_truncate_bytes(f, 7, "cut");
    EXPECT_EQ(file_size_bytes(f, "size"), 7);
    file_close(f, "close");
}

TEST_F(console_files_test, a_halted_programs_files_are_closed_at_the_next_start) {
    std::ofstream("kept.dat") << "abc";
    data_file f;
    ASSERT_EQ(file_open_existing(f, "kept.dat", 1, file_access::read_only), 0);
    EXPECT_EQ(sim_run([] { runtime_error_report(100, "reading"); }), 100);
    ASSERT_NE(::fcntl(f.fd, F_GETFD), -1);  // still open, as in a process that has not ended
    start({});
    // fcntl fails on a closed descriptor. f still holds the old number, so the check relies on no
    // new file having taken it.
    EXPECT_EQ(::fcntl(f.fd, F_GETFD), -1);
}
