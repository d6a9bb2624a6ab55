// Only regular files are lab files: a FIFO, a device, a socket or a
// directory under a lab file's name is skipped when read and refused when
// written, never waited on; symlinks to regular files still work; a
// rewritten settings file keeps its permission bits.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <filesystem>
#include <fstream>

#include "process_support.h"
#include "register/export.h"
#include "register/people_file.h"
#include "register_fixture.h"
#include "settings/settings_files.h"
#include "settings_support.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using process_support::run_limited;
using settings_support::counting_bytes;

// The tests put something other than a regular file under a lab file's name, run a program step on
// it in a child process, and compare the exit code and what lstat sees before and after. Others
// send reads and writes through symlinks, or rewrite a settings file and check its mode, owner and
// bytes. They use relative names in the current directory, which the fixture empties first, so
// they depend on that directory being theirs to clear. The program's globals are shared too, so a
// child resets them before its step.
enum class special { fifo, device, socket, directory };

struct special_kind {
    special kind;
    const char* what;
};
const special_kind specials[] = {
    {special::fifo, "a FIFO"},
    {special::device, "a symlink to /dev/zero"},
    {special::socket, "a socket"},
    {special::directory, "a directory"},
};

// Makes the thing under `name` and returns false when the system call fails. An existing name
// makes these calls fail, so the caller has to clear the place first.
bool make_special(special kind, const std::string& name) {
    switch (kind) {
    case special::fifo: return ::mkfifo(name.c_str(), 0666) == 0;
    // A link to a device needs no special rights, where making a device node would. Reading
    // /dev/zero has no end, so a reader that waits for end of file would run on.
    case special::device: return ::symlink("/dev/zero", name.c_str()) == 0;
    case special::directory: return ::mkdir(name.c_str(), 0777) == 0;
    case special::socket: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The zeroed address keeps the path terminated: copy() writes no null byte and is held to
        // one byte less than the array.
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        name.copy(a.sun_path, sizeof a.sun_path - 1);
        // bind() is what creates the file. A failed socket() gives -1, which skips the bind and
        // the close.
        const bool made = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // Closing the descriptor leaves the name in the directory, so the socket file is still
        // there for the test.
        if (s >= 0) ::close(s);
        return made;
    }
    }
    return false;
}

// The kind of thing at `name` as lstat sees it, and where a symlink points.
std::string what_is(const std::string& name) {
    struct stat st;
    // lstat, not stat: a link must be reported as a link and not as what it points to.
    if (::lstat(name.c_str(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(name).string();
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISDIR(st.st_mode)) return "directory";
    // The size is part of the answer, so a file that grew or shrank compares as different.
    return S_ISREG(st.st_mode) ? "file of " + std::to_string(st.st_size) : "other";
}

// n counts bytes, not array elements, so callers pass sizeof. An n of 0 gives true.
bool all_zero(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::all_of(b, b + n, [](uint8_t x) { return x == 0; });
}

class file_types_test : public register_test {
protected:
    void SetUp() override {
        register_test::SetUp();
        // Runs after the base set-up, so the test starts with an empty directory whatever that
        // left. remove_all takes away a symlink itself, not its target.
        for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    }
    // Each program step runs in a child process that is killed if it
    // waits: a blocking open of a FIFO would otherwise hang the test.
    template <class F>
    static int in_child(F step) {
        return run_limited(
            [&] {
                // The step starts from a fresh simulator, settings and register, not from what
                // earlier steps left in memory.
                sim_start({});
                settings_reset();
                register_reset();
                const int code = sim_run(step);
                // An exit status carries 8 bits, so -1 could not come back as itself. 200 is a
                // value none of the halts expected here use.
                return code == -1 ? 200 : code;  // 200: returned without halting
            },
            10000);
    }
};

}  // namespace

// Crosses the 4 kinds of thing with the 6 roles, 24 cases. A step that skips the file returns
// (200), a refused write halts with 5, and the font role reports its own result through halt.
TEST_F(file_types_test, a_lab_file_that_is_not_a_regular_file_is_skipped_or_refused_without_waiting) {
    struct role {
        const char* file;
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        int (*run)();  // the exit code of the child
        int code;
        bool rescued;
    };
    const role roles[] = {
        {"colors.dat", "loading the settings skips it",
         [] {
             return in_child([] {
                 load_settings();
                 // Halting with 1 tells settings that were filled from the file apart from a
                 // normal return, which gives 200.
                 if (!all_zero(shade_settings, sizeof shade_settings)) halt(1);
             });
         },
         200, false},
        {"colors.dat", "an editor's save is refused",
         [] { return in_child([] { write_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings); }); },
         5, false},
        {"people.dat", "Table's append is refused and the visit rescued",
         [] {
             return in_child([] {
                 set_counted_text(current_person.name, "anna");
                 append_visit();
             });
         },
         5, true},
        {"people.dat", "Find.. finds no register",
         [] {
             return in_child([] {
                 person_record p{};
                 browse_persons(p);
             });
         },
         200, false},
        {"export.txt", "Export is refused", [] { return in_child([] { export_results(); }); }, 5, false},
        {"sans.jhf", "font 3 falls back to font 0",
         [] { return in_child([] { halt(load_sans_serif_font("") ? 1 : 0); }); }, 0, false},
    };
    for (const auto& s : specials) {
        for (const auto& r : roles) {
            SCOPED_TRACE(std::string(r.file) + " is " + s.what + ": " + r.what);
            // Clears the last case's special file and any rescued record. Otherwise make_special
            // would fail on the existing name and the rescue count would include old files.
            for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
            ASSERT_TRUE(make_special(s.kind, r.file));
            const std::string before = what_is(r.file);
            EXPECT_EQ(r.run(), r.code);
            EXPECT_EQ(what_is(r.file), before) << "left as it was";
            int rescued = 0;
            for (const auto& e : fs::directory_iterator(".")) {
                // rfind with position 0 looks at the start of the name alone, so this is a prefix
                // test.
                if (e.path().filename().string().rfind("people-unsaved-", 0) == 0) {
                    ++rescued;
                    // The rescue file holds the one record that could not be appended, whole and
                    // with nothing else.
                    EXPECT_EQ(fs::file_size(e.path()), sizeof(person_record));
                }
            }
            EXPECT_EQ(rescued, r.rescued ? 1 : 0);
        }
    }
}

TEST_F(file_types_test, symlinks_to_regular_files_are_read_and_written_through) {
    fs::create_directory("real");
    settings_support::write_file("real/colors.dat", counting_bytes(36, 1));
    write_records({stored("ANNA")});
    // The file is written under its usual name and then moved, which frees that name for the link.
    fs::rename("people.dat", "real/people.dat");
    // The targets are relative to the directory the links are in. real/export.txt is not there
    // yet, so the third link dangles until the export.
    for (const char* name : {"colors.dat", "people.dat", "export.txt"}) {
        fs::create_symlink(std::string("real/") + name, name);
    }
    load_settings();
    EXPECT_EQ(settings_support::settings_image(shade_settings), counting_bytes(36, 1));

    // A changed value lets the comparison below tell a real write from the old contents.
    shade_settings[2].red[0] = 60;
    write_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
    EXPECT_EQ(what_is("colors.dat"), "link to real/colors.dat") << "the link stays a link";
    EXPECT_EQ(settings_support::file_bytes("real/colors.dat"), settings_support::settings_image(shade_settings));

    set_counted_text(current_person.name, "anna");
    append_visit();
    // The lower-case name is matched with the stored ANNA, so this is visit 2, and the file behind
    // the link grows from one record to two.
    EXPECT_EQ(current_person.visit_no, 2);
    EXPECT_EQ(fs::file_size("real/people.dat"), 2 * sizeof(person_record));

    export_results();  // through a link whose file does not exist yet
    EXPECT_EQ(what_is("export.txt"), "link to real/export.txt");
    EXPECT_GT(fs::file_size("real/export.txt"), 0u);
}

TEST_F(file_types_test, a_rewritten_settings_file_keeps_its_permission_bits) {
    struct case_t {
        const char* what;
        int mode;  // -1: no file before
    };
    // The umask can be read only by setting it, so it is set and put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const case_t c : {case_t{"group-readable only", 0640}, case_t{"all may write", 0666},
                           case_t{"owner only", 0600}, case_t{"a new file", -1}}) {
        SCOPED_TRACE(c.what);
        fs::remove("sound.dat");
        if (c.mode >= 0) {
            settings_support::write_file("sound.dat", counting_bytes(6, 9));
            // chmod sets the exact bits, while the mode of a newly created file is cut by the
            // umask.
            ASSERT_EQ(::chmod("sound.dat", static_cast<mode_t>(c.mode)), 0);
        }
        rt_sound_settings[1].frequency = 440;
        write_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
        struct stat st;
        ASSERT_EQ(::stat("sound.dat", &st), 0);
        // 07777 drops the file type bits from st_mode. A new file gets 0666 less the umask: with
        // 022 that is 0644.
        EXPECT_EQ(st.st_mode & 07777, c.mode >= 0 ? mode_t(c.mode) : (0666 & ~mask));
        EXPECT_EQ(settings_support::file_bytes("sound.dat"), settings_support::settings_image(rt_sound_settings));
        for (const auto& e : fs::directory_iterator(".")) {
            EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << "no new file is left";
        }
    }
}

TEST_F(file_types_test, a_settings_file_rewritten_by_root_keeps_its_owner_and_group) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    settings_support::write_file("color.dat", counting_bytes(9, 2));
    // A file newly created by root would belong to root, so these ids show whether the rewrite
    // carried the old owner and group over.
    ASSERT_EQ(::chown("color.dat", 65534, 65534), 0);
    write_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
    struct stat st;
    ASSERT_EQ(::stat("color.dat", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// The file itself is writable by all and its directory is not, so a refusal here comes from the
// directory: no name can be added or replaced in it.
TEST_F(file_types_test, a_settings_file_in_a_directory_that_cannot_be_written_is_refused_and_kept) {
    fs::create_directory("locked");
    settings_support::write_file("locked/speed.dat", counting_bytes(33, 3));
    ASSERT_EQ(::chmod("locked/speed.dat", 0666), 0);
    ASSERT_EQ(::chmod("locked", 0555), 0);
    std::vector<std::string> findings;
    // Root is not held back by permission bits, so the step runs as another user where that is
    // possible. Code and contents come back as one string, "5 kept" for a refusal that left the 33
    // bytes alone.
    const bool ran = settings_support::run_with_permissions(
        [] {
            sim_start({});
            const int code = sim_run([] { write_settings_file("locked/speed.dat", sizeof(speed_setting), speed_settings); });
            const bool kept = settings_support::file_bytes("locked/speed.dat") == counting_bytes(33, 3);
            return std::vector<std::string>{std::to_string(code) + (kept ? " kept" : " changed")};
        },
        findings);
    ::chmod("locked", 0755);
    if (!ran) GTEST_SKIP() << "running as root and unable to become another user";
    EXPECT_EQ(findings, std::vector<std::string>{"5 kept"});
}
