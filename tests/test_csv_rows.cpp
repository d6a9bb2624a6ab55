// The one reader of CSV text (data/csv_stream.h): its cells, quotes, line
// ends and faults, read from bytes in memory, from a file, and all at once
// (data/csv_read.h reads with it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/csv_read.h"
#include "data/csv_stream.h"
#include "lab_file_support.h"
#include "sim_fixture.h"

namespace {

class csv_rows_test : public sim_test {};

// Every row of the stream, and its outcome.
bool stream_rows(csv_stream& in, csv_rows& rows, std::string& problem) {
    rows.clear();
    std::vector<std::string> cells;
    size_t line = 0;
    for (;;) {
        const csv_next got = next_csv_row(in, cells, line, problem);
        if (got == csv_next::end) return true;
        if (got == csv_next::fault) return false;
        rows.push_back(cells);
    }
}

}  // namespace

TEST_F(csv_rows_test, cells_quotes_line_ends_and_faults_are_read_one_way_from_memory_files_and_whole) {
    const std::string long_cell(70000, 'x');  // over the reader's buffer of 64 KiB
    struct case_t {
        const char* what;
        std::string text;
        csv_rows rows;       // the rows read (before the fault, when there is one)
        bool ended;          // the text ends with a line break
        std::string fault;   // empty: read whole
    };
    const case_t cases[] = {
        {"nothing", "", {}, true, ""},
        {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, true, ""},
        {"LF alone", "a,b\nc\n", {{"a", "b"}, {"c"}}, true, ""},
        {"CR alone ends a row too", "a\rb", {{"a"}, {"b"}}, false, ""},
        {"no line end at the end", "a,b", {{"a", "b"}}, false, ""},
        {"a comma at the very end: one more, empty cell", "a,", {{"a", ""}}, false, ""},
        {"an empty line: one empty cell", "\r\n", {{""}}, true, ""},
        {"empty cells", ",,\r\n", {{"", "", ""}}, true, ""},
        {"a comma in quotes", "\"x,y\",z\r\n", {{"x,y", "z"}}, true, ""},
        {"quotes doubled in quotes", "\"say \"\"hi\"\"\"\r\n", {{"say \"hi\""}}, true, ""},
        {"a line break in quotes", "\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}, true, ""},
        {"an empty quoted cell", "\"\",a\r\n", {{"", "a"}}, true, ""},
        {"a quote inside a plain cell stays", "a\"b\r\n", {{"a\"b"}}, true, ""},
        {"one leading quote of a protected cell off", "'=1+1,''x,'\r\n", {{"=1+1", "'x", ""}}, true, ""},
        {"a cell longer than the buffer", long_cell + ",y\r\n", {{long_cell, "y"}}, true, ""},
        {"a quoted cell across the buffer's end", "\"" + long_cell + "\"\r\n", {{long_cell}}, true, ""},
        {"a quoted cell never closed", "a\r\n\"open", {{"a"}}, true, "line 2: a quoted cell is never closed"},
        {"a cell of a quote and a doubled quote, never closed", "\"a\"\"", {}, true,
         "line 1: a quoted cell is never closed"},
        {"text after a closing quote", "a\r\n\"two\nlines\"x\r\n", {{"a"}}, true,
         "line 3: text after a closing quote"},
    };
    int n = 0;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // All at once.
        csv_rows rows;
        bool ended = !c.ended;
        std::string problem = "kept";
        EXPECT_EQ(read_csv(c.text, rows, ended, problem), c.fault.empty());
        EXPECT_EQ(rows, c.rows);
        if (c.fault.empty()) {
            EXPECT_EQ(ended, c.ended);
            EXPECT_EQ(problem, "kept");
        } else {
            EXPECT_EQ(problem, c.fault);
        }
        // Row by row, from memory and from a file.
        csv_stream in;
        csv_stream_of_text(in, c.text);
        EXPECT_EQ(stream_rows(in, rows, problem), c.fault.empty());
        EXPECT_EQ(rows, c.rows);
        if (c.fault.empty()) {
            EXPECT_EQ(in.last_line_ended, c.ended);
        }
        if (!c.fault.empty()) {
            EXPECT_EQ(problem, c.fault);
        }
        const std::string name = "rows-" + std::to_string(++n) + ".csv";
        write_file(name, c.text);
        csv_stream file;
        ASSERT_EQ(csv_stream_of_file(file, name, problem), read_outcome::read);
        EXPECT_EQ(stream_rows(file, rows, problem), c.fault.empty());
        EXPECT_EQ(rows, c.rows);
        if (c.fault.empty()) {
            EXPECT_EQ(file.last_line_ended, c.ended);
        }
        csv_stream_close(file);
    }
}
