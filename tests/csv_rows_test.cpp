// The CSV reader: a table of texts with the rows each must give or where each must stop, and the same
// texts and many made at random handed to Python's csv module as well, whose rows must be the same.
#include "store/csv_rows.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rows = std::vector<std::vector<std::string>>;

struct reading {
    rows found;
    std::vector<int> row_lines;
    csv_read_end end;
};

// The rows the reader hands on; each field must name the line its row's end names.
reading read(std::string_view text) {
    struct state {
        reading result;
        std::vector<std::string> row;
        int field_line = 0;
    } context;
    csv_row_sink sink{
        [](std::string_view field, int line, void* c) {
            auto* s = static_cast<state*>(c);
            s->row.emplace_back(field);
            s->field_line = line;
        },
        [](int fields, int line, void* c) {
            auto* s = static_cast<state*>(c);
            EXPECT_EQ(static_cast<std::size_t>(fields), s->row.size());
            EXPECT_EQ(line, s->field_line);
            s->result.found.push_back(s->row);
            s->result.row_lines.push_back(line);
            s->row.clear();
        },
        &context};
    context.result.end = read_csv_rows(text, sink);
    return context.result;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The rows as the oracle script writes them.
std::string oracle_form(const rows& found) {
    std::string out;
    for (std::size_t r = 0; r < found.size(); ++r) {
        if (r > 0) out += ' ';
        for (std::size_t f = 0; f < found[r].size(); ++f) {
            if (f > 0) out += ',';
            out += 'x' + hex(found[r][f]);
        }
    }
    return out;
}

// Python's answer for each text: "error" or the rows in oracle form.
std::vector<std::string> python_reads(const std::vector<std::string>& texts) {
    scratch_folder folder;
    std::string input;
    for (const std::string& text : texts) input += std::to_string(text.size()) + "\n" + text;
    write_file_bytes(folder.file("texts"), input);
    program_run run = run_program(PYTHON3_PROGRAM, {CSV_ORACLE_SCRIPT, folder.file("texts")}, "", folder.path());
    EXPECT_EQ(run.status, 0) << "python3 and its csv module are needed (packages.debian): " << run.errors;
    std::vector<std::string> answers;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) answers.push_back(line);
    EXPECT_EQ(answers.size(), texts.size());
    answers.resize(texts.size());
    return answers;
}

// Where both read a text they must give the same rows; what Python refuses must be refused. The reader
// refuses more: a quote inside an unquoted field, which Python keeps as a character.
void compare_with_python(const std::vector<std::string>& texts) {
    std::vector<std::string> answers = python_reads(texts);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE("text: \"" + hex(texts[k]) + "\" (hex)");
        reading ours = read(texts[k]);
        if (ours.end.syntax == csv_syntax::whole) {
            EXPECT_EQ(oracle_form(ours.found), answers[k]);
        } else {
            EXPECT_TRUE(answers[k] == "error" || answers[k].find("22") != std::string::npos)
                << "refused a text Python reads without a quote in a field: " << answers[k];
        }
    }
}

struct row_case {
    std::string text;
    rows expected;
    std::vector<int> lines;  // where each row starts
};

const row_case row_cases[] = {
    {"", {}, {}},
    {"a,b,c", {{"a", "b", "c"}}, {1}},
    {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
    {"a\nb\rc\r\n", {{"a"}, {"b"}, {"c"}}, {1, 2, 3}},
    {"\r\n\n\ra\r\n\r\nb", {{"a"}, {"b"}}, {4, 6}},                  // blank lines of each kind
    {",,,,,\r\n", {{"", "", "", "", "", ""}}, {1}},                    // a row of empty fields is a row
    {"a,\r\n,b", {{"a", ""}, {"", "b"}}, {1, 2}},
    {"\"\"", {{""}}, {1}},                                               // one empty quoted field
    {"\"a,b\",\"say \"\"hi\"\"\"", {{"a,b", "say \"hi\""}}, {1}},
    {"\"two\r\nlines\",x\r\n\"cr\ronly\",\"lf\nonly\"\r\nlast", {{"two\r\nlines", "x"}, {"cr\ronly", "lf\nonly"}, {"last"}},
     {1, 3, 6}},
    {"\"\"\"\"", {{"\""}}, {1}},
    {" a , b ", {{" a ", " b "}}, {1}},                                 // blanks are kept
    {"\"\",\"\",", {{"", "", ""}}, {1}},
};

TEST(csv_rows, TextsGiveTheirRowsWithTheLinesTheyStartOn) {
    std::vector<std::string> texts;
    for (const row_case& each : row_cases) {
        SCOPED_TRACE(each.text);
        reading got = read(each.text);
        EXPECT_EQ(got.end.syntax, csv_syntax::whole);
        EXPECT_EQ(got.found, each.expected);
        EXPECT_EQ(got.row_lines, each.lines);
        texts.push_back(each.text);
    }
    compare_with_python(texts);
}

struct refusal_case {
    std::string text;
    csv_syntax syntax;
    int line;  // where the row that cannot be read starts
};

const refusal_case refusal_cases[] = {
    {"a\"b", csv_syntax::bad_quotes, 1},
    {"ok\r\n\r\nab\"", csv_syntax::bad_quotes, 3},
    {"\"ab\"c,d", csv_syntax::bad_quotes, 1},
    {"\"ab\" ,d", csv_syntax::bad_quotes, 1},
    {"x\n\"open", csv_syntax::bad_quotes, 2},
    {"x\n\"open\r\nstill\r\n", csv_syntax::bad_quotes, 2},
    {"\"", csv_syntax::bad_quotes, 1},
    {"a,\"\"\"", csv_syntax::bad_quotes, 1},
    {std::string(csv_field_most + 1, 'a'), csv_syntax::field_too_long, 1},
    {"x\r\n\"" + std::string(csv_field_most + 1, 'a') + "\"", csv_syntax::field_too_long, 2},
    {"\"" + std::string(csv_field_most, '"') + "\"", csv_syntax::whole, 0},  // doubled quotes count once
};

TEST(csv_rows, QuotesOutOfPlaceAndOverlongFieldsStopTheReadingAtTheirRow) {
    for (const refusal_case& each : refusal_cases) {
        SCOPED_TRACE(each.text.substr(0, 40));
        reading got = read(each.text);
        EXPECT_EQ(got.end.syntax, each.syntax);
        EXPECT_EQ(got.end.line, each.line);
    }
}

TEST(csv_rows, FieldsOfTheLongestSizeAreReadWhole) {
    std::string longest(csv_field_most, 'a');
    for (const std::string& text : {longest, "\"" + longest + "\"", "x," + longest + "\r\n"}) {
        reading got = read(text);
        ASSERT_EQ(got.end.syntax, csv_syntax::whole);
        ASSERT_FALSE(got.found.empty());
        EXPECT_EQ(got.found.front().back(), longest);
    }
}

// A text read from a larger buffer ends where its view ends, whatever byte lies behind it: a comma there
// would be one more field, a quote a doubled one or a quote out of place.
TEST(csv_rows, TheTextEndsWhereItsViewEndsWhateverFollowsInTheBuffer) {
    struct {
        std::string buffer;
        std::size_t text_size;
        rows expected;
    } cases[] = {
        {"a,b,", 3, {{"a", "b"}}},
        {"a,b\"", 3, {{"a", "b"}}},
        {"a,,", 2, {{"a", ""}}},
        {"\"ab\"\"", 4, {{"ab"}}},
        {"x,\"ab\"\"\"", 6, {{"x", "ab"}}},
        {"\"ab\",", 4, {{"ab"}}},
        {"\"ab\"x", 4, {{"ab"}}},
        {"\"a\"\"\"\"", 5, {{"a\""}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.buffer.substr(0, each.text_size) + " before " + each.buffer.substr(each.text_size));
        reading got = read(std::string_view(each.buffer.data(), each.text_size));
        EXPECT_EQ(got.end.syntax, csv_syntax::whole);
        EXPECT_EQ(got.found, each.expected);
    }
}

// Texts of the characters that matter, at random (the same every run), read by both.
TEST(csv_rows, RandomTextsReadAsPythonsCsvModuleReadsThem) {
    const char alphabet[] = {'a', 'b', ',', ',', '"', '"', '\r', '\n', ' ', '\xE4'};
    std::mt19937 random(20261224);
    std::vector<std::string> texts;
    for (int k = 0; k < 4000; ++k) {
        std::string text;
        int size = static_cast<int>(random() % 24);
        for (int c = 0; c < size; ++c) text += alphabet[random() % sizeof alphabet];
        texts.push_back(text);
    }
    compare_with_python(texts);
    int read_whole = 0;
    for (const std::string& text : texts) read_whole += read(text).end.syntax == csv_syntax::whole;
    EXPECT_GT(read_whole, 1000) << "too few texts read whole for the comparison to mean much";
}

}  // namespace
