// vandrel-csv run as a user runs it: the catalogue out to CSV and back, the rows it refuses, the table's
// limit, the character sets it reads, and the lock it shares with the programs.
#include "support/named_cases.h"
#include "support/record_images.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both paths come from macros that nothing in this file defines, so the build must pass them in.
// csv_tool is also pasted into shell scripts, without quotes in traced_tool, so its path has to be
// a single shell word.
const std::string csv_tool = VANDREL_CSV_PROGRAM;
const std::string ostrel = OSTREL_PROGRAM;

// The test's literals are GBK, as the programs' are; UTF-8 is written as u8"" literals.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// The data file is a bare sequence of slots of this size, so a slot's offset is its index times
// 112 and a file's size divided by 112 is its slot count. The flag at offset 104 that live_images
// reads lies in the last eight bytes of a slot.
constexpr std::size_t record_size = 112;

// A record as the data file holds it, written by the tests' own image maker.
stored_record record(const char* title, const char* author, int number, const char* press, const char* time,
                     double price, bool live = true) {
    // The bool becomes the 1 or 0 that live_images later looks for in the image. Since live
    // defaults to true, a test spells the argument out only for a deleted slot.
    return stored_record{title, author, number, press, time, price, live ? 1 : 0};
}

// Joins the images in vector order with no header or separator, so the third record starts at byte
// 224. Most comparisons of a whole data file go through here, which makes them sensitive to record
// order, to deleted slots and to the bytes within a slot.
std::string images(const std::vector<stored_record>& records) {
    std::string file;
    for (const stored_record& each : records) file += image_of(each);
    return file;
}

// The live records of a data file (flag3, at offset 104, is 1), each as its stored image.
std::vector<std::string> live_images(const std::string& file) {
    std::vector<std::string> live;
    // The bound asks for a whole record, so a trailing fragment is left out: 250 bytes would give
    // the slots at 0 and 112 and ignore the last 26 bytes. The four flag bytes are built with an
    // explicit length, because a string made from the bare literal would end at its first zero
    // byte.
    for (std::size_t at = 0; at + record_size <= file.size(); at += record_size)
        if (file.compare(at + 104, 4, std::string("\1\0\0\0", 4)) == 0) live.push_back(file.substr(at, record_size));
    // File order is kept, so comparing two of these lists also checks that the live books stand in
    // the same order, whatever deleted slots lie between them.
    return live;
}

// The fixture catalogue: Chinese texts, negative class numbers, deleted slots, prices that print long.
std::vector<stored_record> fixture() {
    // Seven slots, five of them live: the count 5 in the messages and the 5 * record_size of the
    // round trip come from here and must change with it. The values sit at the edges: both ends of
    // a 32-bit integer, a negative zero, the smallest positive double, and a title of ten Chinese
    // characters, which is 20 bytes in GBK, where an eleventh would pass the limit of 21.
    return {
        record("红楼梦", "曹雪芹", -5, "人民文学出版社", "1982年", 0.1),
        record("Deleted", "Nobody", 1, "P", "T", 9.75, false),
        record("十个汉字的书名正好满", "A", -2147483648, "出版社", "2001-05", 1e-300),
        record("Alpha", "Ann", 2147483647, "PressA", "2001", 123456789.125),
        record("失去", "某人", 3, "P", "T", 1.5, false),
        record("零", "Z", 0, "P", "T", -0.0),
        record("Tiny", "T", 7, "P", "T", 5e-324),
    };
}

std::string header_utf8() { return utf8(u8"书名,作者,分类号,出版单位,出版时间,价格\r\n"); }

// GoogleTest builds a new fixture object for each test, so each starts with its own scratch folder
// and no catalogue. The tool runs with that folder as its working directory, which is why tests
// hand it bare names such as in.csv while they themselves reach the same files through path().
class csv_tool_test : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    // Reads the file anew at each call. A test that wants to prove the catalogue unchanged must
    // therefore keep a copy from before the run and compare it with a later call.
    std::string data() const { return read_file_bytes(path("bookinformation")); }
    // Loops write the same name again for the next case, so the new bytes have to replace the old
    // content whole; a leftover tail would turn into extra rows or slots.
    void write(const std::string& name, std::string_view bytes) { write_file_bytes(path(name), bytes); }
    // The default locale LC_ALL=C makes the tool print its messages in GBK, the encoding of this
    // file's plain literals, so they compare byte for byte. The empty third argument is the
    // standard input; tests that feed the tool a CSV call run_program themselves.
    program_run csv(const std::vector<std::string>& arguments, const std::string& locale = "LC_ALL=C") {
        return run_program(csv_tool, arguments, "", folder_.path(), {locale});
    }
    // As the unprivileged user when the tests run as root (as in CI), so that file permissions count.
    program_run csv_as_user(const std::vector<std::string>& arguments) {
        // Root passes permission checks whatever the mode bits say, so a test of a read-only
        // folder would see the write succeed. Without root the tool already runs as an ordinary
        // user and goes through csv() unchanged.
        if (geteuid() != 0) return csv(arguments);
        // Clearing the groups drops the supplementary groups root may carry, which could still
        // open a file by its group bits. The "--" ends setpriv's own options, so that those meant
        // for the tool reach it.
        std::vector<std::string> command{"--reuid=65534", "--regid=65534", "--clear-groups", "--", csv_tool};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_program("/usr/bin/setpriv", command, "", folder_.path());
    }

    // Tests that loop over cases needing an empty folder make a scratch_folder of their own in the
    // loop; reusing this one would let an import of one case add its books to those of the case
    // before.
    scratch_folder folder_;
};

// --- export -------------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, ExportWritesTheHeaderAndEachLiveBookInSlotOrderWithCrlfLineEnds) {
    write("bookinformation", images(fixture()));
    program_run run = csv({"export"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The deleted second and fifth slots give no line. Prices print in a short form that reads
    // back to the same double: 0.1 stays 0.1, not the longer decimal its binary value has, and
    // negative zero keeps its sign as -0, which the byte-for-byte round trip below needs.
    EXPECT_EQ(run.output, header_utf8() + utf8(u8"红楼梦,曹雪芹,-5,人民文学出版社,1982年,0.1\r\n"
                                                u8"十个汉字的书名正好满,A,-2147483648,出版社,2001-05,1e-300\r\n"
                                                u8"Alpha,Ann,2147483647,PressA,2001,123456789.125\r\n"
                                                u8"零,Z,0,P,T,-0\r\n"
                                                u8"Tiny,T,7,P,T,5e-324\r\n"));
}

TEST_F(csv_tool_test, ExportInGbkWritesTheStoredBytesAndTheBomOnlyWhenAsked) {
    // The GBK export is compared with plain literals and the UTF-8 one with u8 literals, so the
    // same book is checked in both encodings without converting anything in the test.
    write("bookinformation", images({record("红楼梦", "曹雪芹", 1, "人民", "1982年", 59.7)}));
    program_run gbk = csv({"export", "--encoding", "gbk"});
    EXPECT_EQ(gbk.status, 0);
    EXPECT_EQ(gbk.output, "书名,作者,分类号,出版单位,出版时间,价格\r\n红楼梦,曹雪芹,1,人民,1982年,59.7\r\n");

    // The option stands before the command word here and after it in the run above, so the tool
    // has to accept options on either side of the command.
    program_run marked = csv({"--bom", "export"});
    EXPECT_EQ(marked.status, 0);
    EXPECT_EQ(marked.output, "\xEF\xBB\xBF" + header_utf8() + utf8(u8"红楼梦,曹雪芹,1,人民,1982年,59.7\r\n"));
}

// Files that other programs wrote may hold texts a dialogue never lets through; the CSV keeps them whole.
TEST_F(csv_tool_test, ExportQuotesFieldsThatHoldCommasQuotesOrLineEnds) {
    // Between them the two records hold one trigger for quoting per field: a comma, a quote, a
    // CRLF, a leading space, a trailing space, a lone CR and a lone LF. The text say"hi" has its
    // quotes doubled and is then enclosed, giving "say""hi""", while the text plain stays bare.
    write("bookinformation", images({record("a,b", "say\"hi\"", 1, "two\r\nlines", " padded", 2),
                                     record("end ", "plain", 3, "cr\ronly", "lf\nonly", 4)}));
    program_run run = csv({"export"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, header_utf8() + "\"a,b\",\"say\"\"hi\"\"\",1,\"two\r\nlines\",\" padded\",2\r\n" +
                              "\"end \",plain,3,\"cr\ronly\",\"lf\nonly\",4\r\n");
}

// The longest forms a text can take once written: 21 quotes, each doubled, and bytes 0x80, each the euro
// sign of three UTF-8 bytes, with a quote that makes the field quoted.
TEST_F(csv_tool_test, ExportWritesTheLongestTextsWhole) {
    std::string quotes(21, '"');
    // Twenty one-byte characters and a quote make 21 bytes, the most a text may have. The single
    // quote forces quoting, so expansion by encoding and expansion by escaping meet in one field.
    std::string euros = std::string(20, '\x80') + "\"";
    write("bookinformation", images({record(quotes.c_str(), euros.c_str(), 1, quotes.c_str(), euros.c_str(), 2)}));
    // Twenty-one quotes grow to 42 when doubled and to 44 bytes with the enclosing pair. The euro
    // field grows to 60 + 2 + 2 = 64 bytes from 21, about three times its stored size, so a buffer
    // sized by the stored length would cut it.
    std::string quoted_quotes = "\"" + std::string(42, '"') + "\"";
    std::string quoted_euros = "\"";
    for (int k = 0; k < 20; ++k) quoted_euros += utf8(u8"€");
    // Three quotes: two for the one in the text, doubled, and one that closes the field.
    quoted_euros += "\"\"\"";
    program_run run = csv({"export", "out.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file_bytes(path("out.csv")), header_utf8() + quoted_quotes + "," + quoted_euros + ",1," +
                                                    quoted_quotes + "," + quoted_euros + ",2\r\n");
}

TEST_F(csv_tool_test, ExportToAFileLeavesTheCatalogueAsItWas) {
    // The byte copy includes the two deleted slots, so the comparison at the end would also catch
    // an export that compacted the catalogue on the way.
    std::string catalogue = images(fixture());
    write("bookinformation", catalogue);
    program_run run = csv({"export", "out.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // The count is of live books, 5, not of the 7 slots. The line goes to standard output because
    // the CSV went to a file; when the CSV itself goes to standard output the line is left out, as
    // the next comparison relies on.
    EXPECT_EQ(run.output, "已把5本图书写入 out.csv。\n");
    EXPECT_EQ(read_file_bytes(path("out.csv")), csv({"export"}).output);
    EXPECT_EQ(data(), catalogue);
}

TEST_F(csv_tool_test, ExportOfNoCatalogueIsTheHeaderAlone) {
    // A missing default catalogue counts as an empty one and gives status 0. A missing file named
    // with --data is refused instead, as AMissingDataFileIsRefusedForExportAsForImport checks.
    program_run run = csv({"export"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, header_utf8());
    EXPECT_FALSE(file_exists(path("bookinformation")));
}

// --- the round trip ------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, ExportThenImportReplacingGivesTheSameLiveRecordsByteForByte) {
    std::string catalogue = images(fixture());
    write("bookinformation", catalogue);
    // An export and the import that reads it back have to agree on the encoding. The empty import
    // options for the first two ways leave the tool to find UTF-8 by itself, with and without the
    // mark; the GBK way also covers both spellings, --encoding gbk and --encoding=gbk.
    struct way {
        std::vector<std::string> export_options;
        std::vector<std::string> import_options;
    };
    for (const way& each : {way{{}, {}}, way{{"--bom"}, {}}, way{{"--encoding", "gbk"}, {"--encoding=gbk"}}}) {
        std::vector<std::string> out{"export", "out.csv"};
        out.insert(out.end(), each.export_options.begin(), each.export_options.end());
        ASSERT_EQ(csv(out).status, 0);

        // Importing into a second, empty folder makes sure the records compared come from the CSV
        // and not from the catalogue that was exported. The CSV is named through path() because
        // the tool's working directory is now the other folder.
        scratch_folder empty;
        std::vector<std::string> in{"import", "--replace", path("out.csv")};
        in.insert(in.end(), each.import_options.begin(), each.import_options.end());
        program_run imported = run_program(csv_tool, in, "", empty.path());
        EXPECT_EQ(imported.status, 0) << imported.errors;
        EXPECT_EQ(imported.errors, "");
        std::string copy = read_file_bytes(empty.file("bookinformation"));
        // The source has 7 slots, 784 bytes, and the copy 560, so the two files cannot be compared
        // whole; the live images are compared one for one instead.
        EXPECT_EQ(copy.size(), 5 * record_size);  // the live books alone
        EXPECT_EQ(live_images(copy), live_images(catalogue));
    }
}

// --- import ---------------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, ImportAddsTheBooksAfterTheLiveOnesAndDropsDeletedSlots) {
    // A deleted slot lies between two live ones, so the import has to close the gap: Old, Kept and
    // then the two new books make four records, 448 bytes, with no trace of Gone.
    write("bookinformation", images({record("Old", "A", 1, "P", "T", 1), record("Gone", "B", 2, "P", "T", 2, false),
                                     record("Kept", "C", 3, "P", "T", 3)}));
    // The price .5, with no digit before the point, is a number and is stored as 0.5; the negative
    // class number is allowed too.
    write("in.csv", header_utf8() + utf8(u8"新书,作者,-9,出版社,2024,19.99\r\nNext,X,4,P,T,.5\r\n"));
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "已导入2本图书，目录中现有4本。\n");
    EXPECT_EQ(data(), images({record("Old", "A", 1, "P", "T", 1), record("Kept", "C", 3, "P", "T", 3),
                              record("新书", "作者", -9, "出版社", "2024", 19.99), record("Next", "X", 4, "P", "T", 0.5)}));
}

TEST_F(csv_tool_test, ImportReadsFilesWithoutHeaderOrFinalLineEndAndSkipsBlankLines) {
    // The first line is no header, so it is read as a book. After it come a bare LF and a bare
    // CRLF, both blank lines, and a last row that ends with the file. Leading plus signs are
    // accepted in the class number and in the price.
    write("in.csv", "A,B,1,P,T,2\n\n\r\nC,D,+3,P,T,+4.25");
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(data(), images({record("A", "B", 1, "P", "T", 2), record("C", "D", 3, "P", "T", 4.25)}));
}

TEST_F(csv_tool_test, ImportReadsGbkAndUtf8WithOrWithoutBom) {
    // The three inputs describe the same book in different bytes, and one expected image serves
    // them all: whatever the CSV's encoding, the data file holds GBK.
    const std::string expected = images({record("红楼梦", "曹雪芹", 1, "人民文学出版社", "1982年", 59.7)});
    struct input {
        std::string bytes;
        std::vector<std::string> options;
    };
    // The first two inputs give no option and rely on the tool's own detection. The third names
    // the set in capitals, GBK, so the option's value has to be accepted in that case as well as
    // in small letters.
    const input inputs[] = {
        {header_utf8() + utf8(u8"红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n"), {}},
        {"\xEF\xBB\xBF" + header_utf8() + utf8(u8"红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n"), {}},
        {"书名,作者,分类号,出版单位,出版时间,价格\r\n红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n",
         {"--encoding", "GBK"}},
    };
    for (const input& each : inputs) {
        scratch_folder empty;
        write_file_bytes(empty.file("in.csv"), each.bytes);
        std::vector<std::string> arguments{"import", "in.csv"};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        program_run run = run_program(csv_tool, arguments, "", empty.path());
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(read_file_bytes(empty.file("bookinformation")), expected);
    }
}

// The longest field a CSV may hold: 64 KiB.
constexpr std::size_t longest_field = 64 * 1024;

// Each bad row, after a good one, with the line its message must give: nothing is written.
TEST_F(csv_tool_test, EachBadRowIsNamedWithItsFieldAndReasonAndNothingIsWritten) {
    struct bad_row {
        std::string row;
        std::string message;
    };
    const bad_row rows[] = {
        {"A,B,1,P,T", "in.csv:3: 这一行只有5项，应有6项"},
        {"A,B,1,P,T,2,extra", "in.csv:3: 第7项：多余（这一行有7项，应有6项）"},
        {",B,1,P,T,2", "in.csv:3: 书名：不能为空"},
        {"A,\"\",1,P,T,2", "in.csv:3: 作者：不能为空"},
        {"Two words,B,1,P,T,2", "in.csv:3: 书名：含有空白，每项只能是一个词"},
        {"A,B,1,\"tab\there\",T,2", "in.csv:3: 出版单位：含有空白，每项只能是一个词"},
        {"A,B,1,P,\"a\nb\",2", "in.csv:3: 出版时间：含有空白，每项只能是一个词"},
        {"A,B,1,P,T\x01,2", "in.csv:3: 出版时间：含有控制字符"},
        {utf8(u8"十一个汉字的书名超长了,B,1,P,T,2"), "in.csv:3: 书名：GBK编码后有22字节，最多21字节"},
        {"A,0123456789012345678901,1,P,T,2", "in.csv:3: 作者：GBK编码后有22字节，最多21字节"},
        {utf8(u8"Emoji😀,B,1,P,T,2"), "in.csv:3: 书名：含有GBK中没有的字符 U+1F600"},
        {"A,B,1.5,P,T,2", "in.csv:3: 分类号：不是整数"},
        {"A,B,12abc,P,T,2", "in.csv:3: 分类号：不是整数"},
        {"A,B, 1,P,T,2", "in.csv:3: 分类号：不是整数"},
        {"A,B,2147483648,P,T,2", "in.csv:3: 分类号：超出32位整数的范围（-2147483648 到 2147483647）"},
        {"A,B,-2147483649,P,T,2", "in.csv:3: 分类号：超出32位整数的范围（-2147483648 到 2147483647）"},
        {"A,B,1,P,T,", "in.csv:3: 价格：不能为空"},
        {utf8(u8"A,B,1,P,T,12元"), "in.csv:3: 价格：不是数"},
        {utf8(u8"A,B,1,P,T,¥10.00"), "in.csv:3: 价格：不是数"},  // a character GBK lacks is still no number
        {utf8(u8"A,B,1,P,T,😀"), "in.csv:3: 价格：不是数"},
        {utf8(u8"A,B,１２ａ,P,T,2"), "in.csv:3: 分类号：不是整数"},
        {utf8(u8"A,B,1,P,T,１２元"), "in.csv:3: 价格：不是数"},
        {utf8(u8"A,B,№1,P,T,2"), "in.csv:3: 分类号：不是整数"},
        {"A,B,1,P,T,inf", "in.csv:3: 价格：不是有限的数"},
        {"A,B,1,P,T,nan", "in.csv:3: 价格：不是有限的数"},
        {"A,B,1,P,T,1e400", "in.csv:3: 价格：超出能表示的范围"},
        {"A,B\"x,1,P,T,2", "in.csv:3: 引号不成对或位置不对，无法读下去"},
        {"A,\"B,1,P,T,2", "in.csv:3: 引号不成对或位置不对，无法读下去"},
        // The longest field the reader takes is read (and is then too long for a book); one byte more stops it.
        {std::string(longest_field, 'a') + ",B,1,P,T,2", "in.csv:3: 书名：GBK编码后有65536字节，最多21字节"},
        {"A,B,1,P,\"" + std::string(longest_field, 'a') + "\",2", "in.csv:3: 出版时间：GBK编码后有65536字节，最多21字节"},
        {std::string(longest_field + 1, 'a') + ",B,1,P,T,2", "in.csv:3: 有一项超过65536字节，无法读下去"},
        {"A,B,1,P,\"" + std::string(longest_field + 1, 'a') + "\",2", "in.csv:3: 有一项超过65536字节，无法读下去"},
    };
    // The deleted slot is there on purpose. A successful import would drop it, so even a rewrite
    // that added no book would show in the comparison with the catalogue.
    const std::string catalogue = images({record("Old", "A", 1, "P", "T", 1), record("Gone", "B", 2, "P", "T", 2, false)});
    for (const bad_row& each : rows) {
        // The trace is cut to 60 characters because some rows hold a field of 64 KiB, which would
        // swamp a failure's output.
        SCOPED_TRACE(each.row.substr(0, 60));
        // The catalogue is put back before each row, so a case that wrongly wrote to it cannot
        // make the following ones fail too.
        write("bookinformation", catalogue);
        write("in.csv", header_utf8() + "Good,G,1,P,T,1\r\n" + each.row + "\r\n");
        program_run run = csv({"import", "in.csv"});
        EXPECT_EQ(run.status, 1);
        // Only the first line is compared here, since a summary follows the row's own message.
        // EveryBadRowIsListedInLineOrderNotJustTheFirst checks the whole text, summary included.
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), each.message);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(data(), catalogue);
    }
}

TEST_F(csv_tool_test, EveryBadRowIsListedInLineOrderNotJustTheFirst) {
    write("in.csv", header_utf8() +
                        "Good,G,1,P,T,1\r\n"
                        "Bad,G,x,P,T,1\r\n"
                        "\"Two\r\nlines\",G,1,P,T,y\r\n"
                        "Good,G,2,P,T,2\r\n"
                        "\r\n"
                        "Short,G\r\n");
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "in.csv:3: 分类号：不是整数\n"
              "in.csv:4: 书名：含有空白，每项只能是一个词\n"
              "in.csv:4: 价格：不是数\n"
              "in.csv:8: 这一行只有2项，应有6项\n"
              "in.csv：3行有误；没有导入任何图书。\n");
    EXPECT_FALSE(file_exists(path("bookinformation")));
}

TEST_F(csv_tool_test, GbkBytesForcedToBeReadAsUtf8AreRefusedAndBrokenGbkIsNamed) {
    write("in.csv", "红楼梦,曹雪芹,1,人民,1982年,59.7\r\n");
    program_run as_utf8 = csv({"import", "--encoding", "utf-8", "in.csv"});
    EXPECT_EQ(as_utf8.status, 1);
    // The search is for one message within the output, because the row's other Chinese fields are
    // no valid UTF-8 either and bring messages of their own.
    EXPECT_NE(as_utf8.errors.find("in.csv:1: 书名：不是有效的UTF-8文本"), std::string::npos) << as_utf8.errors;
    // 0xC3 opens a two-byte UTF-8 character and needs a byte from 0x80 to 0xBF after it; 0x28 is
    // an opening parenthesis. The other fields are ASCII, so this gives just one message and the
    // text can be compared whole.
    write("in.csv", header_utf8() + "Good,G,1,P,T,1\r\nA,\xC3\x28,1,P,T,2\r\n");
    program_run broken_utf8 = csv({"import", "--encoding=utf-8", "in.csv"});
    EXPECT_EQ(broken_utf8.status, 1);
    EXPECT_EQ(broken_utf8.errors, "in.csv:3: 作者：不是有效的UTF-8文本\nin.csv：1行有误；没有导入任何图书。\n");

    write("in.csv", "A,B,1,P,\x81\x20,2\r\n");  // a lead byte without its second byte
    // The second run names no encoding. A lone 0x81 is no valid UTF-8, so detection settles on GBK
    // and must end in the same message as the run that asks for it.
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--encoding", "gbk"}, std::vector<std::string>{}}) {
        std::vector<std::string> arguments{"import", "in.csv"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        program_run broken = csv(arguments);
        EXPECT_EQ(broken.status, 1);
        EXPECT_EQ(broken.errors.substr(0, broken.errors.find('\n')), "in.csv:1: 出版时间：不是有效的GBK文本");
    }
    EXPECT_FALSE(file_exists(path("bookinformation")));
}

// --- the table's limit ------------------------------------------------------------------------------------------

std::string rows_of_books(int books) {
    // Book k stands on line k + 1, and the rows differ in title and class number. The price 1.5 is
    // exact in binary, so the images expected by the callers need no care about rounding.
    std::string text = header_utf8();
    for (int k = 1; k <= books; ++k) text += "Book" + std::to_string(k) + ",A," + std::to_string(k) + ",P,T,1.5\r\n";
    return text;
}

TEST_F(csv_tool_test, AThousandBooksAreRefusedAndNineHundredNinetyNineAccepted) {
    // This one live book would count against the limit in a plain import. With --replace it does
    // not: the refusal speaks of 0 books already there and room for 999.
    const std::string catalogue = images({record("Old", "A", 1, "P", "T", 1)});
    write("bookinformation", catalogue);
    write("in.csv", rows_of_books(1000));
    program_run refused = csv({"import", "--replace", "in.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "in.csv：有1000本图书，目录中已有0本，最多还能导入999本（共999本）；没有导入任何图书。\n");
    EXPECT_EQ(data(), catalogue);

    write("in.csv", rows_of_books(999));
    program_run accepted = csv({"import", "--replace", "in.csv"});
    EXPECT_EQ(accepted.status, 0) << accepted.errors;
    std::string file = data();
    // ASSERT stops the test here if the file is short, since substr throws when it is asked to
    // start past the end. The last record starts at 998 * 112 = 111776.
    ASSERT_EQ(file.size(), 999 * record_size);
    EXPECT_EQ(file.substr(998 * record_size), images({record("Book999", "A", 999, "P", "T", 1.5)}));
}

TEST_F(csv_tool_test, AddingCountsOnlyTheLiveBooksAlreadyThere) {
    // Three slots, two of them live. The room is 999 - 2 = 997, so 998 books are refused and 997
    // accepted; if the deleted slot counted, the message would speak of 996.
    const std::string catalogue = images({record("Old", "A", 1, "P", "T", 1), record("Gone", "B", 2, "P", "T", 2, false),
                                          record("Kept", "C", 3, "P", "T", 3)});
    write("bookinformation", catalogue);
    write("in.csv", rows_of_books(998));
    program_run refused = csv({"import", "in.csv"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors, "in.csv：有998本图书，目录中已有2本，最多还能导入997本（共999本）；没有导入任何图书。\n");
    EXPECT_EQ(data(), catalogue);

    write("in.csv", rows_of_books(997));
    EXPECT_EQ(csv({"import", "in.csv"}).status, 0);
    // Two live books and 997 new ones fill the table to its 999 exactly, and the comparison after
    // it checks that the old ones still come first.
    EXPECT_EQ(data().size(), 999 * record_size);
    EXPECT_EQ(data().substr(0, 2 * record_size),
              images({record("Old", "A", 1, "P", "T", 1), record("Kept", "C", 3, "P", "T", 3)}));
}

// --- one program per catalogue -------------------------------------------------------------------------------

TEST_F(csv_tool_test, AnImportWhileOstrelHoldsTheFolderIsRefusedAndGoesThroughOnceItEnds) {
    const std::string catalogue = images({record("Old", "A", 1, "P", "T", 1)});
    write("bookinformation", catalogue);
    write("in.csv", rows_of_books(2));
    {
        // The inner block bounds the time the other program runs: the first import happens within
        // it, the second after it has ended.
        program_in_progress holder(ostrel, folder_.path());
        // Waiting for this menu line means ostrel has got through its start before the import
        // begins. Without the wait the import could come first and find the folder free.
        ASSERT_TRUE(holder.wait_for("8.退出系统"));
        program_run refused = csv({"import", "in.csv"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, "vandrel-csv：数据文件 bookinformation 已在另一个程序中打开；没有导入任何图书。\n");
        EXPECT_EQ(data(), catalogue);
        // Ends ostrel before the second import; while it still ran, that import would meet the
        // same refusal.
        holder.finish();
    }
    program_run after = csv({"import", "in.csv"});
    EXPECT_EQ(after.status, 0) << after.errors;
    EXPECT_EQ(data().size(), 3 * record_size);
}

// A folder the user may read but not write: nothing can be saved there, and nothing is.
TEST_F(csv_tool_test, AFolderTheUserMayNotWriteIsRefusedWithItsReasonAndLeftAsItWas) {
    const std::string catalogue = images({record("Old", "A", 1, "P", "T", 1)});
    write("bookinformation", catalogue);
    write("in.csv", rows_of_books(2));
    namespace fs = std::filesystem;
    // Read and search for owner, group and others, with no write bit. The bits for others matter
    // under root, where csv_as_user runs the tool as a user who is neither the folder's owner nor
    // in its group and who must still be able to read in.csv.
    fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    // No lock file exists yet and none can be made here. The user is told that saving failed for
    // lack of permission, the same words as in the later run where the lock is there and the save
    // fails.
    program_run no_lock = csv_as_user({"import", "in.csv"});
    EXPECT_EQ(no_lock.status, 1);
    EXPECT_EQ(no_lock.errors, "vandrel-csv：保存失败：没有写入权限；数据文件没有改变。\n");

    program_run no_export = csv_as_user({"export", "out.csv"});
    EXPECT_EQ(no_export.status, 1);
    EXPECT_EQ(no_export.errors, "out.csv：无法写入：没有写入权限。\n");
    EXPECT_EQ(no_export.output, "");

    // With the lock file there already, the lock holds and the save is what fails.
    fs::permissions(folder_.path(), fs::perms::owner_write, fs::perm_options::add);
    // Written while the folder is writable for a moment. The import that follows finds the lock
    // file in place and so gets further than the first one did.
    write("bookinformation.lock", "");
    fs::permissions(folder_.path(), fs::perms::owner_write, fs::perm_options::remove);
    program_run no_save = csv_as_user({"import", "in.csv"});
    EXPECT_EQ(no_save.status, 1);
    EXPECT_EQ(no_save.errors, "vandrel-csv：保存失败：没有写入权限；数据文件没有改变。\n");

    // Replaces the mode with full access for the owner, so the checks below can look into the
    // folder whoever runs the tests.
    fs::permissions(folder_.path(), fs::perms::owner_all);
    EXPECT_EQ(data(), catalogue);
    EXPECT_FALSE(file_exists(path("out.csv")));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_.path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The exact list shows that the refused runs left nothing: no out.csv, no temporary file, and
    // no lock file but the one the test wrote.
    EXPECT_EQ(left, (std::vector<std::string>{"bookinformation", "bookinformation.lock", "in.csv"}));
}

TEST_F(csv_tool_test, DataOptionNamesTheCatalogueAndItsLock) {
    write("in.csv", rows_of_books(1));
    std::filesystem::create_directory(path("elsewhere"));
    // The lock's name is the data file's with .lock added, in the same folder. If it stayed
    // bookinformation.lock, two catalogues in different places would share one lock, and one
    // catalogue reached from two folders would have two.
    program_run run = csv({"import", "--data", "elsewhere/books", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file_bytes(path("elsewhere/books")), images({record("Book1", "A", 1, "P", "T", 1.5)}));
    EXPECT_TRUE(file_exists(path("elsewhere/books.lock")));
    EXPECT_FALSE(file_exists(path("bookinformation")));
    // The --data=name spelling must reach the same file as the two-word form used by the import
    // above.
    EXPECT_EQ(csv({"export", "--data=elsewhere/books", "--encoding", "gbk"}).output,
              "书名,作者,分类号,出版单位,出版时间,价格\r\nBook1,A,1,P,T,1.5\r\n");
}

// --- the command line -------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, HelpAndVersionPrintAndSucceed) {
    program_run help = csv({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the usage line, without searching the rest.
    EXPECT_EQ(help.output.rfind("用法：vandrel-csv export [选项] [文件]\n", 0), 0u) << help.output;
    for (const char* option : {"--data", "--encoding", "--bom", "--replace"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    // Help asked for before an unknown option wins: the same text is printed and --nonsense is not
    // complained about.
    EXPECT_EQ(csv({"import", "--help", "--nonsense"}).output, help.output);

    program_run version = csv({"--version"});
    EXPECT_EQ(version.status, 0);
    // SUITE_VERSION is joined to its neighbours by the preprocessor's rule for adjacent literals,
    // so the build has to define it as a quoted string.
    EXPECT_EQ(version.output, "vandrel-csv (vandrel) " SUITE_VERSION "\n以 MIT 许可证发布。\n");
}

// After "--" every argument is a name, even one that looks like an option; before it, an option's value is
// never taken for an option.
TEST_F(csv_tool_test, DoubleDashEndsTheOptions) {
    write("bookinformation", images({record("Old", "A", 1, "P", "T", 1)}));
    // "--data --help": the data file's name is "--help", which is not there.
    program_run value = csv({"export", "--data", "--help"});
    // Status 1 and not 2: the command line is well formed, with --help as the value of --data, and
    // what fails is finding that file.
    EXPECT_EQ(value.status, 1);
    EXPECT_EQ(value.errors, "vandrel-csv：找不到数据文件 --help；没有导出任何图书。\n");

    // Here --help is the name of the file to export to, so the tool writes a CSV of that name and
    // reports it as it would any other.
    program_run named = csv({"export", "--", "--help"});
    EXPECT_EQ(named.status, 0) << named.errors;
    EXPECT_EQ(named.output, "已把1本图书写入 --help。\n");
    EXPECT_EQ(read_file_bytes(path("--help")), csv({"export"}).output);

    // The "--" takes the meaning from option-like words but not from a lone "-", which still
    // stands for standard output.
    program_run dashed = csv({"--", "export", "-"});
    EXPECT_EQ(dashed.status, 0) << dashed.errors;
    EXPECT_EQ(dashed.output, csv({"export"}).output);

    // With out.csv taken as the file, --bom after "--" is a second name, hence the complaint about
    // a surplus argument rather than an option that takes effect late.
    program_run late = csv({"export", "out.csv", "--", "--bom"});
    EXPECT_EQ(late.status, 2);
    EXPECT_EQ(late.errors, "vandrel-csv：多余的参数 --bom（vandrel-csv --help 显示用法）\n");
}

TEST_F(csv_tool_test, HelpSaysHowFilesAreReadAndWhereExportsGo) {
    program_run help = csv({"--help"});
    EXPECT_EQ(help.status, 0);
    // Phrases the help must contain, several of them limits that other tests here hold the tool
    // to, such as the 20 problems listed and the skipped rows of commas or blanks. A change of
    // such a rule has to reach the help text and this list together.
    for (const char* said : {"文件为 -", "标准输入", "FIFO", "/dev/null", "临时文件会被删除", "只有逗号或空白的行跳过", "超出文件大小限制",
                             "最多列出20处错误", "由文件判断", "UTF-16", "有效的UTF-8文本不能按 gbk 导入", "必须存在"})
        EXPECT_NE(help.output.find(said), std::string::npos) << said;
}

TEST_F(csv_tool_test, AWrongCommandLineGivesOneLineAndStatusTwo) {
    write("bookinformation", images({record("Old", "A", 1, "P", "T", 1)}));
    const std::string catalogue = data();
    struct wrong {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Status 2 covers more than misspelt options: an import file that is missing or is a folder,
    // and a find on a missing data file, end with it too. An export from a missing data file gives
    // 1. Options are also checked against the command and against each other, as with --bom and
    // gbk.
    const wrong cases[] = {
        {{}, "vandrel-csv：缺少命令：export、import 或 find（vandrel-csv --help 显示用法）"},
        {{"list"}, "vandrel-csv：不认识的命令 list：只有 export、import 和 find（vandrel-csv --help 显示用法）"},
        {{"find"}, "vandrel-csv：缺少要查找的文字（vandrel-csv --help 显示用法）"},
        {{"find", ""}, "vandrel-csv：缺少要查找的文字（vandrel-csv --help 显示用法）"},
        {{"find", "a", "b"}, "vandrel-csv：多余的参数 b（vandrel-csv --help 显示用法）"},
        {{"find", "--replace", "a"}, "vandrel-csv：选项 --replace 只用于 import（vandrel-csv --help 显示用法）"},
        {{"export", "--allow-duplicates"}, "vandrel-csv：选项 --allow-duplicates 只用于 import（vandrel-csv --help 显示用法）"},
        {{"find", "--data", "missing", "a"}, "vandrel-csv：找不到数据文件 missing。"},
        {{"export", "--frobnicate"}, "vandrel-csv：不认识的选项 --frobnicate（vandrel-csv --help 显示用法）"},
        {{"export", "--encoding", "latin1"},
         "vandrel-csv：不认识的字符集 latin1：只能是 utf-8 或 gbk（vandrel-csv --help 显示用法）"},
        {{"export", "--encoding"}, "vandrel-csv：选项 --encoding 后面缺少它的值（vandrel-csv --help 显示用法）"},
        {{"export", "a.csv", "b.csv"}, "vandrel-csv：多余的参数 b.csv（vandrel-csv --help 显示用法）"},
        {{"export", "--replace"}, "vandrel-csv：选项 --replace 只用于 import（vandrel-csv --help 显示用法）"},
        {{"import", "--bom", "in.csv"}, "vandrel-csv：选项 --bom 只用于 export（vandrel-csv --help 显示用法）"},
        {{"export", "--bom", "--encoding", "gbk"}, "vandrel-csv：选项 --bom 只用于 UTF-8（vandrel-csv --help 显示用法）"},
        {{"import"}, "vandrel-csv：缺少要导入的文件（vandrel-csv --help 显示用法）"},
        {{"import", "missing.csv"}, "vandrel-csv：找不到文件 missing.csv"},
        {{"import", "."}, "vandrel-csv：无法读取文件 .：不是普通文件"},
        // After "--" every word is a name: the command's, then the file's.
        {{"--", "list"}, "vandrel-csv：不认识的命令 list：只有 export、import 和 find（vandrel-csv --help 显示用法）"},
        {{"--", "--bom"}, "vandrel-csv：不认识的命令 --bom：只有 export、import 和 find（vandrel-csv --help 显示用法）"},
        {{"import", "--", "-missing.csv"}, "vandrel-csv：找不到文件 -missing.csv"},
        {{"export", "--", "a.csv", "b.csv"}, "vandrel-csv：多余的参数 b.csv（vandrel-csv --help 显示用法）"},
    };
    for (const wrong& each : cases) {
        SCOPED_TRACE(each.message);
        program_run run = csv(each.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, each.message + "\n");
        EXPECT_EQ(run.output, "");
        // A refused command line must have had no effect, so the catalogue is compared in each
        // case and a.csv must not exist, even where it was a proper first name followed by one too
        // many.
        EXPECT_EQ(data(), catalogue);
        EXPECT_FALSE(file_exists(path("a.csv")));
    }
}

TEST_F(csv_tool_test, AfterTwoDashesANameThatBeginsWithADashIsAFile) {
    write("bookinformation", images(fixture()));
    const std::string catalogue = data();
    program_run exported = csv({"export", "--", "-books.csv"});
    EXPECT_EQ(exported.status, 0) << exported.errors;
    EXPECT_EQ(exported.output, "已把5本图书写入 -books.csv。\n");
    ASSERT_TRUE(file_exists(path("-books.csv")));
    EXPECT_TRUE(read_file_bytes(path("-books.csv")).starts_with(header_utf8()));
    // All three words after "--" are names here: the command import, then --replace as its file,
    // then -books.csv as one file too many. The next run puts the "--" after the option, and that
    // one works.
    program_run imported = csv({"--", "import", "--replace", "-books.csv"});
    EXPECT_EQ(imported.status, 2);  // after "--", --replace is a name too: one name too many
    imported = csv({"import", "--replace", "--", "-books.csv"});
    EXPECT_EQ(imported.status, 0) << imported.errors;
    // Only live images are compared, because the replacing import leaves out the fixture's two
    // deleted slots and the files differ in size.
    EXPECT_EQ(live_images(data()), live_images(catalogue));
}

TEST_F(csv_tool_test, MessagesFollowTheLocalesCharacterSet) {
    write("in.csv", "A,B,x,P,T,1\r\n");
    // The same CSV gives the same messages in both runs; only the bytes differ, which is why one
    // expectation is a u8 literal and the other a plain one.
    EXPECT_EQ(csv({"import", "in.csv"}, "LC_ALL=C.UTF-8").errors,
              utf8(u8"in.csv:1: 分类号：不是整数\nin.csv：1行有误；没有导入任何图书。\n"));
    EXPECT_EQ(csv({"import", "in.csv"}, "LC_ALL=C").errors,
              "in.csv:1: 分类号：不是整数\nin.csv：1行有误；没有导入任何图书。\n");
    // A file name typed in UTF-8 is shown as typed.
    std::string name = utf8(u8"书单.csv");
    write(name, "A,B,x,P,T,1\r\n");
    // Compares the start of the message, the name and ":1". The name is 10 bytes in UTF-8, two
    // characters of three bytes and the four of .csv, so 12 bytes are checked; a name converted a
    // second time would differ there.
    EXPECT_EQ(csv({"import", name}, "LC_ALL=C.UTF-8").errors.substr(0, name.size() + 2), name + ":1");
}

// --- the files people have ---------------------------------------------------------------------------------------

std::string gbk_header() { return "书名,作者,分类号,出版单位,出版时间,价格"; }

// Files as spreadsheets and other tools write them, each with the books it must give or the line it must
// show among its errors.
TEST_F(csv_tool_test, FilesAsToolsWriteThemImportOrSayWhatIsWrongInOneLine) {
    // The shared result of the well-formed files. The second book has a comma in its title and
    // quotes in its author, so a reader that does not undo the quoting cannot reach it.
    const std::string two_books =
        images({record("红楼梦", "曹雪芹", 1, "人民文学出版社", "1982年", 59.7), record("A,B", "say\"hi\"", -2, "P", "T", 0.5)});
    struct fixture_file {
        const char* made_by;
        std::string bytes;
        std::vector<std::string> options;
        int status;
        std::string books;   // the data file after a good import
        std::string output;  // or, for a refused one, a line its errors must hold
    };
    // Rows holding nothing but commas or blanks are skipped and counted whatever their number of
    // fields, nine or two alike, but a wholly empty line is not in the count: the pandas file has
    // one and still reports 2. The complaint about separators needs a first row of a single field,
    // so A;B beside real commas is a title. The UTF-16 texts are given with their length because
    // they hold zero bytes, and "\xFE" is split from "A" because A would be read as another hex
    // digit.
    const fixture_file files[] = {
        {"Excel, CSV UTF-8: a byte-order mark, CRLF, formatted rows left empty",
         "\xEF\xBB\xBF" + header_utf8() + utf8(u8"红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n") +
             "\"A,B\",\"say\"\"hi\"\"\",-2,P,T,0.5\r\n,,,,,\r\n,,,,,\r\n",
         {}, 0, two_books, "已导入2本图书，目录中现有2本；跳过了2个只有逗号或空白的行。\n"},
        {"Excel on a Chinese Windows: GBK, CRLF, no mark",
         gbk_header() + "\r\n红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n\"A,B\",\"say\"\"hi\"\"\",-2,P,T,0.5\r\n", {}, 0,
         two_books, "已导入2本图书，目录中现有2本。\n"},
        {"LibreOffice, every text cell quoted, LF",
         utf8(u8"\"书名\",\"作者\",\"分类号\",\"出版单位\",\"出版时间\",\"价格\"\n\"红楼梦\",\"曹雪芹\",1,\"人民文学出版社\",\"1982年\",59.7\n") +
             "\"A,B\",\"say\"\"hi\"\"\",-2,\"P\",\"T\",0.5\n",
         {}, 0, two_books, "已导入2本图书，目录中现有2本。\n"},
        {"pandas, a gap of missing values and blank lines, no final line end",
         utf8(u8"书名,作者,分类号,出版单位,出版时间,价格\n红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\n,,,,,\n\n") +
             "  ,\t, ,,,\n\"A,B\",\"say\"\"hi\"\"\",-2,P,T,0.5",
         {}, 0, two_books, "已导入2本图书，目录中现有2本；跳过了2个只有逗号或空白的行。\n"},
        {"Excel, rows of commas past the last column, after the books",
         header_utf8() + utf8(u8"红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n\"A,B\",\"say\"\"hi\"\"\",-2,P,T,0.5\r\n") +
             ",,,,,,,,\r\n,\r\n",
         {"--encoding", "utf-8"}, 0, two_books, "已导入2本图书，目录中现有2本；跳过了2个只有逗号或空白的行。\n"},
        {"a text that holds a semicolon, in rows of commas", "A;B,C,1,P,T,2\r\n", {}, 0,
         images({record("A;B", "C", 1, "P", "T", 2)}), "已导入1本图书，目录中现有1本。\n"},
        {"Excel in a locale of semicolons", utf8(u8"书名;作者;分类号;出版单位;出版时间;价格\r\nA;B;1;P;T;2\r\n"), {}, 1, "",
         "in.csv：第一行只有一项，其中有分号：各项要用逗号分隔，请把文件另存为以逗号分隔的CSV。\n"},
        {"a tab-separated export", "A\tB\t1\tP\tT\t2\nC\tD\t2\tP\tT\t3\n", {}, 1, "",
         "in.csv：第一行只有一项，其中有制表符：各项要用逗号分隔，请把文件另存为以逗号分隔的CSV。\n"},
        {"Excel, Unicode text (UTF-16 little-endian)", std::string("\xFF\xFE" "A\0,\0B\0", 8), {}, 1, "",
         "in.csv：文件是UTF-16编码的，不能导入；请另存为UTF-8或GBK的CSV。没有导入任何图书。\n"},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0A\0,", 6), {"--encoding", "utf-8"}, 1, "",
         "in.csv：文件是UTF-16编码的，不能导入；请另存为UTF-8或GBK的CSV。没有导入任何图书。\n"},
        {"a UTF-8 file imported as GBK", header_utf8() + utf8(u8"三国演义,罗贯中,1,P,T,2\r\n"), {"--encoding", "gbk"}, 1, "",
         "in.csv：文件是有效的UTF-8文本，按GBK读会成为乱码；请去掉 --encoding gbk。没有导入任何图书。\n"},
        {"a UTF-8 file with its mark imported as GBK", "\xEF\xBB\xBF" "A,B,1,P,T,2\r\n", {"--encoding", "gbk"}, 1, "",
         "in.csv：文件是有效的UTF-8文本，按GBK读会成为乱码；请去掉 --encoding gbk。没有导入任何图书。\n"},
        {"an ASCII file imported as GBK", "A,B,1,P,T,2\r\n", {"--encoding", "gbk"}, 0, images({record("A", "B", 1, "P", "T", 2)}),
         "已导入1本图书，目录中现有1本。\n"},
        {"a GBK file whose bytes are valid UTF-8 too is read as UTF-8", "A,\xC4\xA3,1,P,T,2\r\n", {}, 1, "",
         "in.csv:1: 作者：含有GBK中没有的字符 U+0123\n"},
    };
    for (const fixture_file& each : files) {
        SCOPED_TRACE(each.made_by);
        // The outputs state how many books the catalogue now has, and the refused files must leave
        // none behind, so each file starts from an empty folder.
        scratch_folder empty;
        write_file_bytes(empty.file("in.csv"), each.bytes);
        std::vector<std::string> arguments{"import", "in.csv"};
        arguments.insert(arguments.end(), each.options.begin(), each.options.end());
        program_run run = run_program(csv_tool, arguments, "", empty.path());
        EXPECT_EQ(run.status, each.status) << run.errors;
        if (each.status == 0) {
            EXPECT_EQ(run.errors, "");
            EXPECT_EQ(run.output, each.output);
            EXPECT_EQ(read_file_bytes(empty.file("bookinformation")), each.books);
        } else {
            // A refused file may bring several lines, and the expected one need only be among
            // them; for an accepted file, in the branch above, the output is compared whole.
            EXPECT_NE(run.errors.find(each.output), std::string::npos) << run.errors;
            EXPECT_EQ(run.output, "");
            EXPECT_FALSE(file_exists(empty.file("bookinformation")));
        }
    }
}

// The bytes alone tell the character set: text that is valid UTF-8 is read as UTF-8 (here each title then
// holds a character GBK lacks), anything else as GBK (here each title is pairs of GBK, stored as they are).
TEST_F(csv_tool_test, TheCharacterSetIsTheOneTheBytesAreValidIn) {
    struct bytes_case {
        std::string title;
        // Also decides which half of the check below applies: a code point means the row is
        // refused with that character named, and 0 means the title must be stored byte for byte.
        long utf8_character;  // 0: no UTF-8
    };
    // The cases stand in pairs around the edges of valid UTF-8, such as U+D7FF against a surrogate
    // and U+10FFFF against the value past it. Two of the invalid ones have three bytes and get an
    // "A" to fill a second GBK pair: E0 9F and BF 41. That "A" is a literal of its own, or the hex
    // escape before it would take it in.
    const bytes_case cases[] = {
        {"\xC2\x80", 0x80},                   // the first character of two bytes
        {"\xE0\xA0\x80", 0x800},              // of three
        {"\xED\x9F\xBF", 0xD7FF},             // the last before the surrogates
        {"\xF0\x90\x80\x80", 0x10000},        // the first of four
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},       // the last there is
        {"\xC0\x80", 0},                       // overlong in two
        {"\xE0\x9F\xBF" "A", 0},                // overlong in three
        {"\xED\xBF\xBF" "A", 0},                // a surrogate
        {"\xF0\x8F\xBF\xBF", 0},               // overlong in four
        {"\xF4\x90\xBF\xBF", 0},               // past U+10FFFF
        {"\xF5\xBF\xBF\xBF", 0},               // no lead byte
        {"\xE4\xB8", 0},                       // cut short by the comma
        {"\xBF\xA1", 0},                       // a lone continuation byte
    };
    for (const bytes_case& each : cases) {
        SCOPED_TRACE(each.utf8_character);
        scratch_folder empty;
        write_file_bytes(empty.file("in.csv"), each.title + ",B,1,P,T,2\r\n");
        program_run run = run_program(csv_tool, {"import", "in.csv"}, "", empty.path());
        if (each.utf8_character != 0) {
            char message[80];
            // Four digits at least, as the tool prints them: 0x80 becomes U+0080, while 0x10FFFF
            // keeps its six.
            std::snprintf(message, sizeof message, "in.csv:1: 书名：含有GBK中没有的字符 U+%04lX\n", each.utf8_character);
            EXPECT_EQ(run.status, 1);
            // The newline is part of what is compared. Were there none, npos + 1 would wrap to 0
            // and leave an empty string, so the comparison would fail as it should.
            EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1), message);
        } else {
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(read_file_bytes(empty.file("bookinformation")), images({record(each.title.c_str(), "B", 1, "P", "T", 2)}));
        }
    }
}

std::string bad_rows(int rows) {
    // Each row has one fault, the x in place of a class number, so here the number of problems
    // equals the number of rows, and row k, counted from 0, stands on line k + 2.
    std::string text = header_utf8();
    for (int k = 0; k < rows; ++k) text += "A,B,x,P,T,1\r\n";
    return text;
}

TEST_F(csv_tool_test, TwentyProblemsAreListedAndTheRestCounted) {
    struct cap_case {
        int problems;
        int listed;
        std::string rest;
    };
    // At 20 the list is complete and no further line appears; at 21 one is left over; at 645 the
    // remainder is 645 - 20 = 625.
    const cap_case cases[] = {
        {20, 20, ""},
        {21, 20, "in.csv：另有1处错误没有列出。\n"},
        {645, 20, "in.csv：另有625处错误没有列出。\n"},
    };
    for (const cap_case& each : cases) {
        SCOPED_TRACE(each.problems);
        write("in.csv", bad_rows(each.problems));
        program_run run = csv({"import", "in.csv"});
        EXPECT_EQ(run.status, 1);
        std::string expected;
        for (int k = 0; k < each.listed; ++k) expected += "in.csv:" + std::to_string(k + 2) + ": 分类号：不是整数\n";
        // The closing line counts the rows in error in full, 645 in the last case, so the cap on
        // listed messages must not stop the tool from checking the rest of the file.
        expected += each.rest + "in.csv：" + std::to_string(each.problems) + "行有误；没有导入任何图书。\n";
        EXPECT_EQ(run.errors, expected);
    }
}

TEST_F(csv_tool_test, OnlyRowsWhollyEmptyOrBlankAreSkipped) {
    // The x in the last column makes the first row a book with its other fields missing, so it is
    // refused. The second row is a single blank and is passed over: one row in error, not two.
    write("in.csv", header_utf8() + ",,,,,x\r\n \r\n");
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), "in.csv:2: 书名：不能为空");
    EXPECT_NE(run.errors.find("in.csv：1行有误"), std::string::npos) << run.errors;

    // Rows of blanks before the header leave it the header.
    write("in.csv", " , \r\n" + header_utf8() + "A,B,1,P,T,2\r\n");
    program_run blank_first = csv({"import", "in.csv"});
    EXPECT_EQ(blank_first.status, 0) << blank_first.errors;
    EXPECT_EQ(blank_first.output, "已导入1本图书，目录中现有1本；跳过了1个只有逗号或空白的行。\n");
}

// --- the standard streams and the odd targets ---------------------------------------------------------------------

TEST_F(csv_tool_test, DashIsStandardInputAndOutput) {
    write("bookinformation", images(fixture()));
    program_run out = csv({"export", "-"});
    EXPECT_EQ(out.status, 0) << out.errors;
    EXPECT_EQ(out.output, csv({"export"}).output);
    EXPECT_FALSE(file_exists(path("-")));

    // The import takes standard input by its short name and by its device path, and here the two
    // must give the same result.
    for (const char* name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        // The export's own output is fed back as the standard input. With --replace the second
        // turn of the loop again ends at 5 books instead of 10.
        program_run in = run_program(csv_tool, {"import", "--replace", name}, out.output, folder_.path());
        EXPECT_EQ(in.status, 0) << in.errors;
        EXPECT_EQ(in.output, "已导入5本图书，目录中现有5本。\n");
        EXPECT_EQ(live_images(data()), live_images(images(fixture())));
    }
    // Standard output by name is a pipe here: written as it stands, with the CSV alone in it.
    program_run by_name = csv({"export", "/dev/stdout"});
    EXPECT_EQ(by_name.status, 0) << by_name.errors;
    // No line about 5 books written may appear, since it would stand in the same stream as the
    // CSV.
    EXPECT_EQ(by_name.output, out.output);

    program_run bad = run_program(csv_tool, {"import", "-"}, "A,B,x,P,T,1\n", folder_.path());
    EXPECT_EQ(bad.status, 1);
    // The messages call the source standard input, not "-", and count its lines as they do a
    // file's.
    EXPECT_EQ(bad.errors, "标准输入:1: 分类号：不是整数\n标准输入：1行有误；没有导入任何图书。\n");
}

TEST_F(csv_tool_test, AMissingDataFileIsRefusedForExportAsForImport) {
    program_run run = csv({"export", "--data", "nothing/here", "out.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "vandrel-csv：找不到数据文件 nothing/here；没有导出任何图书。\n");
    EXPECT_EQ(run.output, "");
    // The data file is missed before the target is touched, so a mistyped --data does not leave an
    // empty CSV or overwrite an earlier one.
    EXPECT_FALSE(file_exists(path("out.csv")));
    program_run same_folder = csv({"export", "--data=books"});
    EXPECT_EQ(same_folder.status, 1);
    EXPECT_EQ(same_folder.output, "");
    // Asking for a catalogue that is not there must not create it either, even where its folder
    // exists and is writable.
    EXPECT_FALSE(file_exists(path("books")));
}

// What a file is, for the checks that export keeps it so.
std::filesystem::file_type type_of(const std::string& path) { return std::filesystem::symlink_status(path).type(); }

TEST_F(csv_tool_test, ExportWritesIntoAFifoAsItStandsThroughALinkToo) {
    write("bookinformation", images(fixture()));
    const std::string expected = csv({"export"}).output;
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", path("link"));
    for (const char* target : {"pipe", "link"}) {
        SCOPED_TRACE(target);
        std::string got;
        // Opening a FIFO waits for the other end, so the reader runs in a thread of its own,
        // started before the export. It reads the pipe itself in both turns, also when the export
        // goes through the link.
        std::thread reader([&] { got = read_file_bytes(path("pipe")); });
        program_run run = csv({"export", target});
        // The reader ends when the export closes its end. Only after the join may got be read, as
        // the thread writes to it.
        reader.join();
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(got, expected);
        // An export that put a finished temporary file in the target's place would turn the FIFO
        // or the link into a regular file; these two lines would show it.
        EXPECT_EQ(type_of(path("pipe")), std::filesystem::file_type::fifo);
        EXPECT_EQ(type_of(path("link")), std::filesystem::file_type::symlink);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bookinformation", "link", "pipe"}));  // no temporary file
}

// Nodes like /dev/null and /dev/full, made in the scratch folder where the system lets the test.
TEST_F(csv_tool_test, ExportIntoCharacterDevicesKeepsThemDevices) {
    write("bookinformation", images(fixture()));
    const std::string null_node = path("null");
    const std::string full_node = path("full");
    // On Linux the device numbers 1, 3 and 1, 7 are those of /dev/null and /dev/full. Making such
    // nodes takes a privilege, so the test is skipped where it is refused.
    if (mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(full_node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "making device nodes needs root (CI runs as root): " << std::strerror(errno);
    struct stat made;
    // The mode is read back instead of assumed, because the umask may have taken bits from the
    // 0666 asked for. Both nodes are made the same way, so this one status serves as the measure
    // for both.
    ASSERT_EQ(lstat(null_node.c_str(), &made), 0);
    // A file system mounted without devices lets the node be made but not opened. The probe tells
    // that apart from a fault of the export.
    int probe = open(null_node.c_str(), O_WRONLY);
    if (probe < 0) GTEST_SKIP() << "the scratch folder's file system allows no devices: " << std::strerror(errno);
    close(probe);
    std::filesystem::create_symlink("null", path("to-null"));

    for (const char* target : {"null", "to-null"}) {
        program_run run = csv({"export", target});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, std::string("已把5本图书写入 ") + target + "。\n");
    }
    program_run full = csv({"export", "full"});
    // Writing to the full device fails with the error for no space left, so this is how the test
    // gets a full disk without filling one.
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.errors, "full：无法写入：磁盘空间不足。\n");
    for (const std::string& node : {null_node, full_node}) {
        struct stat status;
        ASSERT_EQ(lstat(node.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << node;
        // Type, permission bits and device number must all be as made: the export may write into
        // the node but neither replace it nor change its mode.
        EXPECT_EQ(status.st_mode, made.st_mode) << node;
        EXPECT_EQ(status.st_rdev, node == null_node ? makedev(1, 3) : makedev(1, 7));
    }
    EXPECT_EQ(type_of(path("to-null")), std::filesystem::file_type::symlink);
}

TEST_F(csv_tool_test, ExportRefusesAFolderAndWhatElseIsNoFileInOneLine) {
    write("bookinformation", images(fixture()));
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_directory_symlink("folder", path("to-folder"));
    // A link to a folder is treated like the folder itself, and the message names the target as
    // the user typed it.
    for (const char* target : {"folder", "to-folder"}) {
        SCOPED_TRACE(target);
        program_run run = csv({"export", target});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, std::string(target) + "：无法写入：不是普通文件、FIFO或字符设备，不会写入。\n");
        EXPECT_EQ(run.output, "");
    }
    // Nothing was put inside the folder, as a copy command would do when given a folder for its
    // target.
    EXPECT_TRUE(std::filesystem::is_empty(path("folder")));
    EXPECT_EQ(type_of(path("to-folder")), std::filesystem::file_type::symlink);

    // A regular file through a link: the target is replaced, the link kept.
    write("real.csv", "old");
    std::filesystem::create_symlink("real.csv", path("to-real"));
    // Replacing happens at the name the link leads to. Done at the link's own name, it would leave
    // real.csv with its old text and a regular file where the link was.
    EXPECT_EQ(csv({"export", "to-real"}).status, 0);
    EXPECT_EQ(read_file_bytes(path("real.csv")), csv({"export"}).output);
    EXPECT_EQ(type_of(path("to-real")), std::filesystem::file_type::symlink);
}

// The tool run through bash with a signal's default action restored, as a shell user would have it.
program_run shell(const std::string& script, const std::string& folder) {
    // Commands run in the given folder, so scripts name files without a path, and the status is
    // that of the script's last command. A pipeline's earlier statuses have to be printed by the
    // script itself.
    return run_program("/bin/bash", {"-c", script}, "", folder);
}

// The tool traced by strace with `actions`; a sanitized build's leak check cannot run under a tracer.
std::string traced_tool(const std::string& actions) {
    // The trace goes to /dev/null so that standard error carries the tool's messages alone.
    // Limiting it to fsync ties the injected signal or delay to the moment a save flushes its
    // file, when the temporary file exists and the target is not yet replaced.
    return "ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -e trace=fsync -e " + actions + " " + csv_tool;
}

// The table filled to its 999 records with long texts. In UTF-8 a row takes about 115 bytes, so
// the export is some 115 KB: more than the 64 KiB a Linux pipe holds by default and far more than
// the size limit set with ulimit.
std::string many_books() {
    std::vector<stored_record> books;
    for (int k = 0; k < 999; ++k)
        books.push_back(record("十个汉字的书名正好满", "作者名字很长的人", k, "人民文学出版社出版", "二零零一年五月", 1.25));
    return images(books);
}

TEST_F(csv_tool_test, AFileSizeLimitOrAReaderThatLeavesGivesALineNotASignalDeath) {
    write("bookinformation", many_books());
    // Ignored signals stay ignored across exec, so if the test runner ignores these two, the tool
    // would inherit that and pass without handling them. Restoring the defaults means it would
    // really die of the signal if it did nothing about it.
    const std::string tool = "env --default-signal=XFSZ,PIPE " + csv_tool;
    // Bash counts this limit in units of 1024 bytes, so a file may grow to 4 KiB. The write past
    // that has to come back to the tool as an error and give status 1 with a message.
    program_run limited = shell("ulimit -f 4; " + tool + " export > big.csv", folder_.path());
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.errors, "vandrel-csv：无法把CSV写到标准输出：文件超出大小限制。\n");

    program_run named = shell("ulimit -f 4; " + tool + " export named.csv", folder_.path());
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.errors, "named.csv：无法写入：文件超出大小限制。\n");
    // Unlike the redirected run before it, here the tool makes the file itself, so it must also
    // clear away the part it wrote.
    EXPECT_FALSE(file_exists(path("named.csv")));

    // More than a pipe holds, to a reader that takes one byte and goes.
    program_run early = shell(tool + " export 2>errors | head -c 1 >/dev/null; echo ${PIPESTATUS[0]}", folder_.path());
    // PIPESTATUS[0] is the tool's own status; the pipeline's would be that of head, which
    // succeeds. The tool's messages go to a file so they can be read apart from the output.
    EXPECT_EQ(early.output, "1\n");
    EXPECT_EQ(read_file_bytes(path("errors")), "vandrel-csv：无法把CSV写到标准输出：无法写入。\n");
}

// Sorted by bytes because the order of a directory listing is unspecified, so the expected lists
// must be written in that order: out.csv.save-ab.def comes before out.csv.save-abcde, as a dot
// sorts before c. Folders and links are listed too, but not what lies inside a folder.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the tool cannot do, each with its one line on standard error and status 1. `command` is a shell line
// in which TOOL stands for the tool.
struct refusal_case {
    // Made of letters and underscores, the characters GoogleTest allows in the name of a
    // parameterised test.
    const char* name;
    // Runs in the fresh folder before the test records its names and data, so whatever it makes
    // there counts as the starting state.
    std::function<void(const std::string& folder)> make;
    std::string command;
    std::string errors;
    bool as_user = false;  // file permissions count only for an unprivileged user
};

std::vector<refusal_case> refusal_cases() {
    const auto catalogue = [](const std::string& folder) {
        write_file_bytes(folder + "/bookinformation", images(fixture()));
    };
    // The size cases lie either side of knowing the size: the file has 8 * 1024 * 1024 + 1 =
    // 8388609 bytes, one past the limit, and its message gives that number, while the pipes can
    // only be said to exceed 8 MiB. The braces with 2>/dev/null hide what head and tr may say when
    // the tool stops reading early.
    return {
        {"export_to_a_full_standard_output", catalogue, "TOOL export > /dev/full",
         "vandrel-csv：无法把CSV写到标准输出：磁盘空间不足。\n"},
        {"export_of_a_thousand_records",
         [](const std::string& folder) {
             // One record more than the table's 999. The export must refuse the whole file instead
             // of writing the first 999 books.
             std::vector<stored_record> books(1000, record("B", "A", 1, "P", "T", 1));
             write_file_bytes(folder + "/bookinformation", images(books));
         },
         "TOOL export", "vandrel-csv：数据文件 bookinformation 有 1000 条记录，超过上限 999 条。\n"},
        {"export_from_an_unreadable_data_file",
         [](const std::string& folder) {
             write_file_bytes(folder + "/books", images(fixture()));
             // Write permission alone remains, so nobody but root can read the file; hence the
             // true at the end of this case.
             std::filesystem::permissions(folder + "/books", std::filesystem::perms::owner_write);
         },
         "TOOL export --data books", "vandrel-csv：无法读取数据文件 books：没有读取权限。\n", true},
        {"import_beside_a_lock_file_that_is_a_fifo",
         [catalogue](const std::string& folder) {
             // The lambda captures catalogue by value because it is called long after
             // refusal_cases has returned, when a reference to that local would dangle.
             catalogue(folder);
             write_file_bytes(folder + "/in.csv", "B,A,1,P,T,1\r\n");
             // Opening a FIFO can block until another process opens the other end. The tool has to
             // notice what the lock file is and refuse, not hang.
             mkfifo((folder + "/bookinformation.lock").c_str(), 0644);
         },
         "TOOL import in.csv", "vandrel-csv：无法锁定数据文件 bookinformation：锁文件不是普通文件；没有导入任何图书。\n"},
        {"import_of_a_file_past_the_size_limit",
         [](const std::string& folder) { write_file_bytes(folder + "/big.csv", std::string(8 * 1024 * 1024 + 1, ',')); },
         "TOOL import big.csv", "big.csv：文件有8388609字节，超过8 MiB，不会是一份能导入的图书清单；没有导入任何图书。\n"},
        {"import_of_a_pipe_past_the_size_limit", [](const std::string&) {},
         "{ head -c 9000000 /dev/zero | tr '\\0' , ; } 2>/dev/null | TOOL import -",
         "标准输入：文件超过8 MiB，不会是一份能导入的图书清单；没有导入任何图书。\n"},
        // A pipe of 20 MiB: its size is not known, and not said.
        {"import_of_a_long_pipe", [](const std::string&) {},
         "{ head -c 20000000 /dev/zero | tr '\\0' , ; } 2>/dev/null | TOOL import -",
         "标准输入：文件超过8 MiB，不会是一份能导入的图书清单；没有导入任何图书。\n"},
    };
}

class CsvToolRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(CsvToolRefusal, GivesOneLineAndStatusOneAndWritesNothing) {
    const refusal_case& c = GetParam();
    scratch_folder folder;
    c.make(folder.path());
    // Names and data are recorded after make and before the run, so the comparison at the end
    // covers just what the tool did. An import that is refused here may not even leave a new lock
    // file.
    std::vector<std::string> before = names_in(folder.path());
    const std::string data_before = read_file_bytes(folder.file("bookinformation"));
    std::string command = c.command;
    // Only the first TOOL is replaced, and the command must contain one, as replace throws when
    // find returns npos. The single quotes keep the path one word for bash.
    command.replace(command.find("TOOL"), 4, "'" + csv_tool + "'");
    std::vector<std::string> arguments{"-c", command};
    std::string runner = "/bin/bash";
    if (c.as_user && geteuid() == 0) {
        // Lets the other user enter and list the folder, which may have been made for its owner
        // alone. Without it the tool would fail on the folder and not on the file the case is
        // about.
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                                        std::filesystem::perms::others_exec);
        // The whole shell is put behind setpriv, so redirections in the command are opened as that
        // user too. The old value of runner goes into the arguments here, so this must come before
        // it is changed to setpriv.
        arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", runner});
        runner = "/usr/bin/setpriv";
    }
    program_run run = run_program(runner, arguments, "", folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(names_in(folder.path()), before);
    EXPECT_EQ(read_file_bytes(folder.file("bookinformation")), data_before);
}

INSTANTIATE_NAMED_CASES(Cases, CsvToolRefusal, refusal_cases());

// Stored bytes that are no GBK: in a UTF-8 CSV each such byte becomes "?", the characters around it whole,
// and one line counts the texts; a GBK CSV holds the bytes as stored.
TEST_F(csv_tool_test, BytesThatAreNoGbkAreExportedAsQuestionMarksInUtf8AndAsStoredInGbk) {
    // Three live texts have a bad byte: 0xFF inside a title and inside an author, and a lead byte
    // 0x81 at the end of an author with nothing to follow it. The deleted record's title has one
    // as well, but it is not exported and must not be counted, so the message says 3. "\xff" is
    // split from "B" because B is a hex digit.
    write("bookinformation", images({record("红\xff楼", "A\xff" "B", 1, "P", "T", 1),
                                     record("Fine", "曹\x81", 2, "P", "T", 2),
                                     record("Gone", "\xff", 3, "P", "T", 3, false)}));
    program_run utf8_run = csv({"export"});
    EXPECT_EQ(utf8_run.status, 0);
    EXPECT_EQ(utf8_run.errors, "vandrel-csv：有3项文字含有不是GBK的字节，这些字节写成了“?”。\n");
    EXPECT_EQ(utf8_run.output, header_utf8() + utf8(u8"红?楼,A?B,1,P,T,1\r\nFine,曹?,2,P,T,2\r\n"));

    program_run gbk_run = csv({"export", "--encoding", "gbk"});
    EXPECT_EQ(gbk_run.status, 0);
    // No bytes were changed in the GBK export, so there is nothing to warn of; the warning belongs
    // to the conversion.
    EXPECT_EQ(gbk_run.errors, "");
    EXPECT_EQ(gbk_run.output, "书名,作者,分类号,出版单位,出版时间,价格\r\n红\xff楼,A\xff" "B,1,P,T,1\r\nFine,曹\x81,2,P,T,2\r\n");

    // 0xFE is a lead byte alone in its field. One "?" takes its place and the comma after it stays
    // a separator.
    write("bookinformation", images({record("Fine", "A", 1, "P", "T", 1), record("One", "B", 2, "\xfe", "T", 2)}));
    program_run one = csv({"export"});
    EXPECT_EQ(one.errors, "vandrel-csv：有1项文字含有不是GBK的字节，这些字节写成了“?”。\n");
    EXPECT_EQ(one.output, header_utf8() + "Fine,A,1,P,T,1\r\nOne,B,2,?,T,2\r\n");
}

TEST_F(csv_tool_test, AnExportRemovesWhatKilledExportsOfItsTargetLeftAndNothingElse) {
    write("bookinformation", images(fixture()));
    // Leftovers of killed saves, and names that are not theirs or files that are not.
    for (const char* leftover : {"out.csv.save-a1B2c3", "out.csv.save-ZZZZZZ"}) write(leftover, "partial");
    // Near misses of the pattern: five characters instead of six, seven, a dot among the six, and
    // two other targets, one of which merely begins like out.csv. They show that a leftover is the
    // target's exact name, .save- and six letters or digits.
    for (const char* kept : {"out.csv.save-abcde", "out.csv.save-abcdefg", "out.csv.save-ab.def", "other.csv.save-a1B2c3",
                             "out.csvx.save-a1B2c3"})
        write(kept, "not ours");
    // "folder" and "link12" do have six letters or digits, so these two match by name and are
    // spared only for being no regular files.
    std::filesystem::create_directory(path("out.csv.save-folder"));
    std::filesystem::create_symlink("in.csv", path("out.csv.save-link12"));
    // Another user's file of that naming (where the test may give it away).
    write("out.csv.save-user99", "someone else's");
    if (geteuid() == 0) {
        // Giving a file away needs root. Without it the file stays the user's own and counts as a
        // leftover, which the expected list below allows for.
        ASSERT_EQ(chown(path("out.csv.save-user99").c_str(), 65534, 65534), 0);
    }
    // A save still writing holds its file.
    write("out.csv.save-live12", "being written");
    int live = open(path("out.csv.save-live12").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    // The lock belongs to this open file, so the tool's own attempt on the same file conflicts
    // with it just as it would with another export's. It stands for a save in progress.
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    program_run run = csv({"export", "out.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // Closing releases the lock, so it has to wait until the export has ended; earlier, the file
    // would look abandoned and be removed.
    close(live);
    std::vector<std::string> kept{"bookinformation", "other.csv.save-a1B2c3", "out.csv", "out.csv.save-ab.def",
                                  "out.csv.save-abcde", "out.csv.save-abcdefg", "out.csv.save-folder",
                                  "out.csv.save-link12", "out.csv.save-live12", "out.csv.save-user99", "out.csvx.save-a1B2c3"};
    if (geteuid() != 0) kept.erase(std::find(kept.begin(), kept.end(), "out.csv.save-user99"));  // it was the user's own
    EXPECT_EQ(names_in(folder_.path()), kept);
    EXPECT_EQ(read_file_bytes(path("out.csv.save-live12")), "being written");
}

// Each export is killed in the middle of its save, as it flushes its temporary file (strace stops it there).
TEST_F(csv_tool_test, AfterKilledExportsAndOneWholeOneNoTemporaryFileIsLeft) {
    write("bookinformation", many_books());
    // Taken from an untraced export to standard output, which needs no temporary file in the
    // folder.
    const std::string expected = csv({"export"}).output;
    write("out.csv", "the last whole export");
    std::string previous;
    for (int k = 0; k < 3; ++k) {
        // KILL cannot be caught, so the tool gets no chance to tidy up and its temporary file must
        // remain. That makes this the case the clean-up by a later export exists for.
        program_run killed = shell(traced_tool("inject=fsync:signal=KILL") + " export out.csv", folder_.path());
        // Status 127 is the shell's for a command it cannot find, and a message about ptrace means
        // tracing is forbidden, as in some containers. Neither says anything about the tool, so
        // the test is skipped.
        if (killed.status == 127 || killed.errors.find("ptrace") != std::string::npos)
            GTEST_SKIP() << "strace cannot stop the export here: " << killed.errors;
        // 128 plus the signal's number is how a shell reports such a death: 137 for KILL.
        EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.errors;
        // The killed export's own temporary file is left; the one before it, the next export removed.
        std::vector<std::string> left = names_in(folder_.path());
        // The catalogue, out.csv and one temporary file, whose name sorts last because it extends
        // out.csv. ASSERT guards the uses of left[2] below.
        ASSERT_EQ(left.size(), 3u);
        EXPECT_EQ(left[2].rfind("out.csv.save-", 0), 0u) << left[2];
        // A new name in each round, with the count still three, shows that the export removed its
        // predecessor's file before it was killed itself.
        EXPECT_NE(left[2], previous);
        previous = left[2];
        // The target keeps its old text because the kill came at the flush, before the new file
        // took its place.
        EXPECT_EQ(read_file_bytes(path("out.csv")), "the last whole export");
    }

    program_run whole = csv({"export", "out.csv"});
    EXPECT_EQ(whole.status, 0) << whole.errors;
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"bookinformation", "out.csv"}));
    EXPECT_EQ(read_file_bytes(path("out.csv")), expected);
}

// One export held in the middle of its save (strace delays its flush) while a second one runs: the second
// leaves the first's temporary file alone, and both end whole.
TEST_F(csv_tool_test, AnExportInTheMiddleOfItsSaveKeepsItsTemporaryFileFromAnother) {
    write("bookinformation", many_books());
    const std::string expected = csv({"export"}).output;
    program_run held;
    // The thread writes held through a reference, so the test may read it only after first.join().
    std::thread first([&] {
        // The delay is in microseconds, so the flush is held for two seconds. The second export
        // has to run and be checked within that time.
        held = shell(traced_tool("inject=fsync:delay_enter=2000000") + " export out.csv", folder_.path());
    });
    std::string temporary;
    // Polls for the temporary file for at most 500 turns of 10 ms, about five seconds, and goes on
    // as soon as it appears, to leave the second export as much of the delay as possible.
    for (int k = 0; k < 500 && temporary.empty(); ++k) {
        for (const std::string& name : names_in(folder_.path()))
            if (name.rfind("out.csv.save-", 0) == 0) temporary = name;
        if (temporary.empty()) usleep(10000);
    }
    if (temporary.empty()) {
        // The thread must be joined before the skip leaves the function, since destroying a
        // std::thread that is still joinable ends the whole program. For the same reason the
        // checks between here and the later join are EXPECT, which does not return.
        first.join();
        GTEST_SKIP() << "strace cannot hold the export here: " << held.errors;
    }
    program_run second = csv({"export", "out.csv"});
    EXPECT_EQ(second.status, 0) << second.errors;
    // Checked before the join, while the first export still waits; once it has finished, its
    // temporary file is gone in the normal way.
    EXPECT_TRUE(file_exists(path(temporary))) << "the second export removed the first one's temporary file";
    first.join();
    EXPECT_EQ(held.status, 0) << held.errors;
    EXPECT_EQ(names_in(folder_.path()), (std::vector<std::string>{"bookinformation", "out.csv"}));
    // Both exports read the same catalogue, so this is the right content whichever of them
    // replaced out.csv last.
    EXPECT_EQ(read_file_bytes(path("out.csv")), expected);
}

// Each signal that ends a program amid its save (strace sends it as the temporary file is flushed): the
// tool ends by that signal, and neither an export nor an import leaves its temporary file.
TEST_F(csv_tool_test, ASignalAmidTheSaveEndsTheToolAndLeavesNoTemporaryFile) {
    write("bookinformation", images(fixture()));
    const std::string catalogue = data();
    write("in.csv", "A,B,1,P,T,2\r\n");
    write("out.csv", "the last whole export");
    // The state every round must come back to, in the sorted order names_in gives. A round leaves
    // the next one the same files, so they are written just once.
    const std::vector<std::string> before{"bookinformation", "in.csv", "out.csv"};
    for (const char* name : {"INT", "TERM", "HUP", "QUIT"}) {
        // The four names differ in their first letter, which is enough to choose the number;
        // adding a signal that shares one, such as TRAP, would need a fuller comparison.
        int signal_number = name[0] == 'I' ? SIGINT : name[0] == 'T' ? SIGTERM : name[0] == 'H' ? SIGHUP : SIGQUIT;
        for (const char* command : {" export out.csv", " import in.csv"}) {
            SCOPED_TRACE(std::string(name) + command);
            program_run ended = shell(traced_tool(std::string("inject=fsync:signal=") + name) + command, folder_.path());
            if (ended.status == 127 || ended.errors.find("ptrace") != std::string::npos)
                GTEST_SKIP() << "strace cannot stop the tool here: " << ended.errors;
            // The tool may catch the signal to remove its file but must then die of it, so a
            // calling shell sees 130 for INT, 143 for TERM, 129 for HUP and 131 for QUIT instead
            // of an ordinary status.
            EXPECT_EQ(ended.status, 128 + signal_number) << ended.errors;
            std::vector<std::string> left = names_in(folder_.path());
            // The lock file stays, as ever; a core dump of SIGQUIT is no file of the tool's.
            std::erase_if(left, [](const std::string& n) { return n == "bookinformation.lock" || n.rfind("core", 0) == 0; });
            EXPECT_EQ(left, before);
            EXPECT_EQ(read_file_bytes(path("out.csv")), "the last whole export");
            // The import was stopped before its new data file took the old one's place, so the
            // catalogue must be the old one to the byte, deleted slots included.
            EXPECT_EQ(data(), catalogue);
        }
    }
}

// As a shell's "> link" does, an export through a link to no file yet makes the file the links end at;
// the links stay links.
TEST_F(csv_tool_test, AnExportThroughALinkToNothingYetMakesItsTarget) {
    write("bookinformation", images(fixture()));
    const std::string expected = csv({"export"}).output;
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_symlink("sub/made.csv", path("relative"));
    // The chain has two steps, an absolute link to second and from there a relative one to
    // sub/end.csv, so links have to be followed repeatedly and a relative target read from the
    // folder of the link that holds it.
    std::filesystem::create_symlink(path("second"), path("chain"));
    std::filesystem::create_symlink("sub/end.csv", path("second"));
    for (auto [link, target] : {std::pair{"relative", "sub/made.csv"}, std::pair{"chain", "sub/end.csv"}}) {
        SCOPED_TRACE(link);
        program_run run = csv({"export", link});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(type_of(path(link)), std::filesystem::file_type::symlink);
        EXPECT_EQ(type_of(path(target)), std::filesystem::file_type::regular);
        EXPECT_EQ(read_file_bytes(path(target)), expected);
    }
    // Only the two finished files are in the folder the links lead to, so no temporary file was
    // left beside the real target either.
    EXPECT_EQ(names_in(path("sub")), (std::vector<std::string>{"end.csv", "made.csv"}));
    // A link whose target's folder is missing is refused, as the shell refuses it.
    std::filesystem::create_symlink("nowhere/x.csv", path("lost"));
    program_run lost = csv({"export", "lost"});
    EXPECT_EQ(lost.status, 1);
    // The missing folder is not created on the way to the refusal.
    EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
}

// A CSV of no book writes nothing, not even an empty catalogue where there was none, and says so.
TEST_F(csv_tool_test, AnImportOfNoBookWritesNothingAndSaysSo) {
    // No bytes at all, a byte-order mark alone, and rows of commas and blanks. With the two loops
    // below that makes twelve runs, and all of them must end alike.
    for (const char* bytes : {"", "\xEF\xBB\xBF", ",,,,,\r\n \r\n"}) {
        for (bool replace : {false, true}) {
            for (bool catalogue : {false, true}) {
                SCOPED_TRACE(std::string("\"") + bytes + "\"" + (replace ? " --replace" : "") + (catalogue ? " over a catalogue" : ""));
                scratch_folder folder;
                if (catalogue) write_file_bytes(folder.file("bookinformation"), images(fixture()));
                write_file_bytes(folder.file("in.csv"), bytes);
                std::vector<std::string> arguments{"import", "in.csv"};
                if (replace) arguments.push_back("--replace");
                program_run run = run_program(csv_tool, arguments, "", folder.path());
                EXPECT_EQ(run.status, 0) << run.errors;
                EXPECT_EQ(run.errors, "");
                // The same line with --replace: replacing by a CSV without books must not empty
                // the catalogue.
                EXPECT_EQ(run.output, "in.csv中没有图书；没有导入任何图书，目录没有改变。\n");
                if (catalogue) {
                    EXPECT_EQ(read_file_bytes(folder.file("bookinformation")), images(fixture()));
                }
                // The list has no lock file in it, so the tool must find out that there is nothing
                // to import before it takes the lock.
                EXPECT_EQ(names_in(folder.path()), catalogue ? (std::vector<std::string>{"bookinformation", "in.csv"})
                                                             : (std::vector<std::string>{"in.csv"}));
            }
        }
    }
    // A header is not a book, so a file holding just that line must not create a catalogue either.
    write("in.csv", header_utf8());
    program_run header_only = csv({"import", "in.csv"});
    EXPECT_EQ(header_only.status, 0) << header_only.errors;
    EXPECT_FALSE(file_exists(path("bookinformation")));
}

}  // namespace
