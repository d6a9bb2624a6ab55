// The visit record: real6 numbers, counted strings, people.dat.
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "register/people_file.h"
#include "register/current_person.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"

namespace {

using bytes = std::vector<uint8_t>;

// The person in memory is shared by the whole program, so the register is reset before each test.
class person_record_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        register_reset();
    }
};

// Byte 0 is the exponent, with 0x81 for numbers from 1 up to 2. Bytes 1 to 5 hold the fraction,
// lowest byte first, and the top bit of byte 5 is the sign.
bytes real6_bytes(const real6& r) { return bytes(r.bytes, r.bytes + 6); }

// The vector must hold at least six bytes, since six are copied without looking at its size.
real6 make_real6(const bytes& b) {
    real6 r{};
    std::memcpy(r.bytes, b.data(), 6);
    return r;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
bytes file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& name, const bytes& content) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

// This takes the record as it lies in memory. It can be compared with people.dat directly because
// the file stores that same image.
bytes record_bytes(const person_record& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return bytes(p, p + sizeof r);
}

// The division drops a part record at the end, and the copy is limited to the whole records
// counted.
std::vector<person_record> stored_records() {
    const bytes b = file_bytes("people.dat");
    std::vector<person_record> records(b.size() / sizeof(person_record));
    std::memcpy(records.data(), b.data(), records.size() * sizeof(person_record));
    return records;
}

// This goes through the shared current_person, whose other fields keep their values. The register
// has a store_visit of its own that takes two records; the argument types decide which one is
// called.
void store_visit(const std::string& name, const std::string& group = "") {
    set_counted_text(current_person.name, name);
    set_counted_text(current_person.group, group);
    append_visit();
}

}  // namespace

// ---- real6 ----

TEST(real6_numbers, known_values_convert_exactly_both_ways) {
    // The exponent byte 0xFF stands for 2 to the power 255 - 129 = 126, and 39 fraction bits all
    // set give 2 - 2^-39 in front of it.
    const double max_real6 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
    struct vector_case {
        double value;
        bytes stored;
    };
    // Take 10 = 1.25 * 2^3: the exponent byte is 129 + 3 = 0x84, the leading 1 is not stored, and
    // 0.25 of the 128 steps in the top byte is 0x20. For 1000 = 1.953125 * 2^9 that gives 0x8A and
    // 0x7A.
    const std::vector<vector_case> cases = {
        {1.0, {0x81, 0, 0, 0, 0, 0x00}},
        {0.5, {0x80, 0, 0, 0, 0, 0x00}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {10.0, {0x84, 0, 0, 0, 0, 0x20}},
        {1000.0, {0x8A, 0, 0, 0, 0, 0x7A}},
        {0.0, {0, 0, 0, 0, 0, 0}},
        {std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},  // the smallest
        {max_real6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        {1.0 + std::ldexp(1.0, -39), {0x81, 0x01, 0, 0, 0, 0}},  // one step above 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(real6_bytes(to_real6(c.value)), c.stored) << c.value;
        EXPECT_EQ(from_real6(make_real6(c.stored)), c.value) << c.value;
    }
}

TEST(real6_numbers, rounding_and_values_out_of_range) {
    const double step = std::ldexp(1.0, -39);  // one unit of the fraction at 1.0
    const double inf = std::numeric_limits<double>::infinity();
    struct rounding_case {
        double value;
        double stored;
    };
    // The first two rows are exact ties: half a step lies between fractions 0 and 1 and goes to 0,
    // one and a half steps lies between 1 and 2 and goes to 2. Values too large, infinities
    // included, stop at the largest number with their sign kept, and not-a-number becomes zero.
    const std::vector<rounding_case> cases = {
        {1.0 + step / 2, 1.0},                      // a tie goes to the even fraction
        {1.0 + 3 * step / 2, 1.0 + 2 * step},       // and here upwards
        {1.0 + 0.49 * step, 1.0},
        {1.0 + 0.51 * step, 1.0 + step},
        {2.0 - step / 4, 2.0},                      // rounding carries into the exponent
        {-(1.0 + 0.51 * step), -(1.0 + step)},
        {std::ldexp(1.0, -129), 0.0},               // below the smallest
        {-std::ldexp(1.0, -140), 0.0},
        {std::ldexp(1.0, -128) * (1 - step / 4), std::ldexp(1.0, -128)},
        {std::ldexp(1.0, 127), std::ldexp(2.0 - step, 126)},  // too large: the largest
        {inf, std::ldexp(2.0 - step, 126)},
        {-inf, -std::ldexp(2.0 - step, 126)},
        {std::nan(""), 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(from_real6(to_real6(c.value)), c.stored) << c.value;
    // The bytes are compared because -0.0 == 0.0 holds for doubles, so the loop above would not
    // notice a stored sign bit.
    EXPECT_EQ(real6_bytes(to_real6(-std::ldexp(1.0, -140))), bytes(6, 0));  // no negative zero
}

TEST(real6_numbers, a_zero_exponent_is_zero_whatever_the_other_bytes) {
    // The last byte has the sign bit set, and even that must not matter.
    EXPECT_EQ(from_real6(make_real6({0, 0xFF, 0x12, 0x34, 0x56, 0xFF})), 0.0);
}

TEST(real6_numbers, every_millisecond_mean_up_to_ten_seconds_comes_back) {
    for (int ms = 0; ms <= 10000; ++ms) {
        const double seconds = ms / 1000.0;
        // Most decimal fractions have no exact real6 form, so this cannot ask for equality. Near
        // 10 seconds one unit is 2^-36, about 1.5e-11, which leaves the tolerance ample room.
        ASSERT_NEAR(from_real6(to_real6(seconds)), seconds, 1e-9) << ms;
    }
    // Means of twelve answers: sums of whole milliseconds divided by 12.
    for (int total_ms = 0; total_ms <= 120000; total_ms += 7) {
        const double mean = total_ms / 12.0 / 1000.0;
        ASSERT_NEAR(from_real6(to_real6(mean)), mean, 1e-9) << total_ms;
    }
}

TEST(real6_numbers, every_real6_is_a_double_and_converts_back_to_itself) {
    // The fixed seed gives the same byte patterns on each run, so a failing i can be repeated.
    std::mt19937_64 rng(20261222);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t x = rng();
        bytes b(6);
        for (int k = 0; k < 6; ++k) b[k] = static_cast<uint8_t>(x >> (8 * k));
        // With a zero exponent byte every pattern reads as 0.0 and is stored back as six zero
        // bytes. Such patterns cannot return to themselves and are moved to the smallest exponent.
        if (b[0] == 0) b[0] = 1;
        const real6 r = make_real6(b);
        ASSERT_EQ(real6_bytes(to_real6(from_real6(r))), b) << i;
    }
}

TEST(real6_numbers, nearest_within_half_a_unit_across_the_range) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-127, 126);
    for (int i = 0; i < 100000; ++i) {
        const double v = std::ldexp(mantissa(rng), exponent(rng)) * (i % 2 ? -1 : 1);
        const double back = from_real6(to_real6(v));
        // For a value between 2^e and 2^(e+1) one unit is 2^(e-39), so half a unit is 2^(e-40).
        // That is never more than the value itself times 2^-40, which makes the bound hold for any
        // exponent.
        ASSERT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -40)) << v;
    }
}

// ---- counted strings ----

TEST(counted_strings, a_length_byte_over_25_reads_as_25_characters) {
    string25 s;
    std::memset(s.chars, 'X', sizeof s.chars);
    // 25 is the largest true length; the others are what a damaged length byte could hold, up to
    // its maximum. The characters behind the 25th must not be read.
    for (int length : {25, 26, 200, 255}) {
        s.length = static_cast<uint8_t>(length);
        EXPECT_EQ(counted_length(s), 25);
        EXPECT_EQ(counted_text(s), std::string(25, 'X'));
    }
    set_counted_text(s, std::string(40, 'y'));
    EXPECT_EQ(s.length, 25);
    set_counted_text(s, "ab");
    EXPECT_EQ(counted_text(s), "ab");
    // The 25 letters of the text before were still in place, so the shorter text has to clear what
    // follows it. Otherwise old letters would go into the stored record.
    EXPECT_EQ(s.chars[2], 0);
}

// ---- append_visit ----

TEST_F(person_record_test, the_first_visit_creates_people_dat_with_the_record_as_in_memory) {
    set_counted_text(current_person.name, "Tamm");
    set_counted_text(current_person.group, "k1");
    current_person.age = 31;
    current_person.gender = 1;
    current_person.year = 2026;
    current_person.shade_results[1].score = -3;
    current_person.rt_sound_results[2].right_time = to_real6(0.25);
    append_visit();
    const bytes stored = file_bytes("people.dat");
    ASSERT_EQ(stored.size(), 206u);
    EXPECT_EQ(current_person.visit_no, 1);
    // The two agree because append_visit upper-cases and numbers current_person itself, not just a
    // copy. The offsets below pin the file layout, so moving a field in the record breaks them.
    EXPECT_EQ(stored, record_bytes(current_person));
    EXPECT_EQ(bytes(stored.begin(), stored.begin() + 5), (bytes{4, 'T', 'A', 'M', 'M'}));
    EXPECT_EQ(stored[26], 31);
    EXPECT_EQ(bytes(stored.begin() + 28, stored.begin() + 31), (bytes{2, 'K', '1'}));
    // Numbers are stored low byte first: 2026 is 0xEA, 0x07, or 234 + 7 * 256.
    EXPECT_EQ(stored[54] | stored[55] << 8, 2026);
    EXPECT_EQ(stored[60] | stored[61] << 8, 1);
    // The bytes are 0xFD, 0xFF and make 65533 as an int; the cast to 16 bits turns that into -3.
    EXPECT_EQ(static_cast<int16_t>(stored[70] | stored[71] << 8), -3);
    // The last six bytes of the record are one real6: 0.25 is 2^-2, so its exponent byte is 129 -
    // 2 = 0x7F and its fraction is zero.
    EXPECT_EQ(bytes(stored.begin() + 194 + 6, stored.end()), (bytes{0x7F, 0, 0, 0, 0, 0}));
}

TEST_F(person_record_test, visits_are_numbered_per_exact_upper_cased_name) {
    struct visit {
        std::string name, group;
    };
    struct numbering_case {
        const char* what;
        std::vector<visit> typed;
        std::vector<visit> stored;     // names and groups as stored
        std::vector<int> visit_numbers;
    };
    // Counting compares whole names after upper-casing. In the blank case the third visit matches
    // only the first record and gets number 2. Letters above 0x7F and the "{" right after "z" stay
    // as typed.
    const std::vector<numbering_case> cases = {
        {"anna three times, then Anna",
         {{"anna", ""}, {"anna", ""}, {"anna", ""}, {"Anna", ""}},
         {{"ANNA", ""}, {"ANNA", ""}, {"ANNA", ""}, {"ANNA", ""}},
         {1, 2, 3, 4}},
        {"a trailing blank is another name", {{"ANNA", ""}, {"ANNA ", ""}, {"anna", ""}},
         {{"ANNA", ""}, {"ANNA ", ""}, {"ANNA", ""}}, {1, 1, 2}},
        {"only a to z are upper-cased", {{"m\x81ller", "gr\x84 z{"}}, {{"M\x81LLER", "GR\x84 Z{"}}, {1}},
        {"groups share the count of a name", {{"eva", "a"}, {"eva", "b"}}, {{"EVA", "A"}, {"EVA", "B"}}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers are counted from the records in the file, so each case needs to begin without
        // one.
        std::remove("people.dat");
        for (const auto& v : c.typed) store_visit(v.name, v.group);
        const auto records = stored_records();
        ASSERT_EQ(records.size(), c.stored.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(counted_text(records[i].name), c.stored[i].name) << i;
            EXPECT_EQ(counted_text(records[i].group), c.stored[i].group) << i;
            EXPECT_EQ(records[i].visit_no, c.visit_numbers[i]) << i;
        }
    }
}

TEST_F(person_record_test, store_visit_stores_an_upper_cased_copy_and_leaves_the_person_as_typed) {
    person_record typed{};
    set_counted_text(typed.name, "tamm");
    set_counted_text(typed.group, "k1");
    typed.age = 31;
    // The snapshot is taken once and holds for both rounds. The second call gets the lower-case
    // name again and must still find the first visit under TAMM.
    const bytes before = record_bytes(typed);
    for (int16_t visit = 1; visit <= 2; ++visit) {
        person_record stored{};
        ASSERT_TRUE(store_visit(typed, stored));
        EXPECT_EQ(record_bytes(typed), before) << "the person as typed";
        EXPECT_EQ(counted_text(stored.name), "TAMM");
        EXPECT_EQ(counted_text(stored.group), "K1");
        EXPECT_EQ(stored.age, 31);
        EXPECT_EQ(stored.visit_no, visit);
        const auto records = stored_records();
        ASSERT_EQ(records.size(), size_t(visit));
        EXPECT_EQ(record_bytes(records.back()), record_bytes(stored));
    }
}

TEST_F(person_record_test, an_empty_name_writes_nothing_but_creates_the_file) {
    store_visit("", "grupp");
    ASSERT_TRUE(std::filesystem::exists("people.dat"));
    EXPECT_EQ(std::filesystem::file_size("people.dat"), 0u);
    // The person still gets number 1 and an upper-cased group, although no record is written.
    EXPECT_EQ(current_person.visit_no, 1);
    EXPECT_EQ(counted_text(current_person.group), "GRUPP");
    store_visit("juhan");
    store_visit("");
    // One record is 206 bytes, so the empty name added nothing behind juhan's either.
    EXPECT_EQ(std::filesystem::file_size("people.dat"), 206u);
}

TEST_F(person_record_test, a_failed_append_leaves_people_dat_as_it_was) {
    struct full_disk_case {
        const char* what;
        bool file_exists;
    };
    for (const auto& c : {full_disk_case{"two records stored", true}, full_disk_case{"no people.dat", false}}) {
        SCOPED_TRACE(c.what);
        sim_options o;
        o.disk_free_bytes = 100;  // less than one record: the write stops part way
        start(o);
        std::remove("people.dat");
        // 412 bytes are two records of 206. The file is made with an ordinary stream, so its size
        // is not held to the 100 bytes left on the simulated disk.
        const bytes before = c.file_exists ? bytes(412, 0x41) : bytes();
        if (c.file_exists) write_file("people.dat", before);
        EXPECT_EQ(sim_run([] { store_visit("kolmas"); }), 101);
        EXPECT_EQ(file_bytes("people.dat"), before);
        ASSERT_EQ(sim_console_output().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the line.
        EXPECT_EQ(sim_console_output()[0].rfind("Runtime error 101", 0), 0u) << sim_console_output()[0];
    }
}

TEST_F(person_record_test, a_stored_length_byte_over_25_is_read_as_25_characters) {
    person_record odd{};
    odd.name.length = 200;
    std::memset(odd.name.chars, 'X', sizeof odd.name.chars);
    odd.group.length = 255;
    std::memset(odd.group.chars, 'G', sizeof odd.group.chars);
    write_file("people.dat", record_bytes(odd));

    person_record page[page_records_count];
    uint8_t count = 0;
    read_people_page(1, count, page);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(page[0].name.length, 25);
    EXPECT_EQ(counted_text(page[0].name), std::string(25, 'X'));
    EXPECT_EQ(counted_text(page[0].group), std::string(25, 'G'));

    // The length byte is still 200 here. append_visit must bring it down to 25 before storing, and
    // must see the name as equal to the stored one to arrive at visit 2.
    current_person = odd;  // taken over as it was stored
    append_visit();
    const auto records = stored_records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].name.length, 25);
    EXPECT_EQ(records[1].visit_no, 2);
}

// ---- read_people_page ----

TEST_F(person_record_test, pages_hold_ten_records_and_empty_names_after_the_last) {
    for (int i = 1; i <= 23; ++i) store_visit("p" + std::to_string(100 + i));
    const std::vector<int> counts = {10, 10, 3, 0};
    person_record page[page_records_count];
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        // The filler makes sure that empty names behind the last record are really written by
        // read_people_page and not just left from before.
        std::memset(page, 0x55, sizeof page);
        uint8_t count = 99;
        read_people_page(p, count, page);
        ASSERT_EQ(count, counts[p - 1]);
        for (int i = 0; i < page_records_count; ++i) {
            // On page 3 with i = 2 this is 100 + 20 + 2 + 1, so the last of the 23 names is P123.
            const std::string expected = i < count ? "P" + std::to_string(100 + 10 * (p - 1) + i + 1) : "";
            EXPECT_EQ(counted_text(page[i].name), expected) << i;
        }
    }
}

TEST_F(person_record_test, pages_beyond_16_bits_are_read) {
    // A sparse register of 400,000 records whose last record is named.
    constexpr long records = 400000;
    write_file("people.dat", {});
    // Extending the file leaves zeros in front, which read as records with empty names. The named
    // record is then appended as number 400,000.
    std::filesystem::resize_file("people.dat", (records - 1) * sizeof(person_record));
    person_record last{};
    set_counted_text(last.name, "LAST");
    std::ofstream("people.dat", std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(&last), sizeof last);

    person_record page[page_records_count];
    uint8_t count = 0;
    // This is page 40,000, more than a signed 16-bit number can hold. It starts at record index
    // 399,990, so the last record lands in page[9].
    read_people_page(static_cast<int32_t>(records / page_records_count), count, page);
    EXPECT_EQ(count, page_records_count);
    EXPECT_EQ(counted_text(page[9].name), "LAST");
}

TEST_F(person_record_test, a_missing_people_dat_ends_read_people_page_with_its_message_and_code_0) {
    // Graphics are opened first so that the test can see them closed again before the message is
    // printed.
    init_graphics();
    person_record page[page_records_count];
    uint8_t count = 0;
    EXPECT_EQ(sim_run([&] { read_people_page(1, count, page); }), 0);
    EXPECT_FALSE(sim_display_is_open());
    EXPECT_EQ(sim_console_output(),
              (std::vector<std::string>{"ERROR: Crash in function loe_lehekylg (probably missing file people.dat)"}));
}

TEST_F(person_record_test, a_file_that_is_not_whole_records_is_a_read_error) {
    struct failing_case {
        const char* what;
        std::function<void()> operation;
    };
    // These stand outside the table because its functions keep references to them.
    person_record page[page_records_count];
    uint8_t count = 0;
    const std::vector<failing_case> cases = {
        {"append_visit", [] { store_visit("anna"); }},
        {"read_people_page page 1", [&] { read_people_page(1, count, page); }},
        {"read_people_page page 2, beyond the partial record", [&] { read_people_page(2, count, page); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new start empties the console, so that each case can expect exactly one line.
        start({});
        // One byte more than a record leaves a second record that is incomplete. Page 2 would
        // begin at byte 2060, past the end of the file, and must report the same error instead of
        // an empty page.
        write_file("people.dat", bytes(207, 0));
        EXPECT_EQ(sim_run(c.operation), 100);
        EXPECT_EQ(std::filesystem::file_size("people.dat"), 207u);
        ASSERT_EQ(sim_console_output().size(), 1u);
        EXPECT_EQ(sim_console_output()[0].rfind("Runtime error 100", 0), 0u) << sim_console_output()[0];
    }
}

// ---- clear_results ----

TEST_F(person_record_test, clear_results_dates_the_visit_today_and_zeroes_only_the_results) {
    sim_options o;
    o.year = 2031;
    o.month = 3;
    o.day = 9;
    start(o);
    // With every byte set to 0x5A, a field that clear_results leaves alone can be told from one it
    // sets.
    std::memset(&current_person, 0x5A, sizeof current_person);
    const bytes before = record_bytes(current_person);
    clear_results();
    const bytes after = record_bytes(current_person);
    EXPECT_EQ(current_person.year, 2031);
    EXPECT_EQ(current_person.month, 3);
    EXPECT_EQ(current_person.day, 9);
    // Bytes 0 to 53 hold the person and 54 to 59 the date. The visit number at 60 and 61 keeps its
    // filler, and the 144 bytes from 62 on are the results.
    EXPECT_EQ(bytes(after.begin(), after.begin() + 54), bytes(before.begin(), before.begin() + 54));
    EXPECT_EQ(current_person.visit_no, static_cast<int16_t>(0x5A5A));
    EXPECT_EQ(bytes(after.begin() + 62, after.end()), bytes(206 - 62, 0));
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(from_real6(current_person.pitch_results[s].time), 0.0);
        EXPECT_EQ(from_real6(current_person.rt_colour_results[s].left_time), 0.0);
    }
}
