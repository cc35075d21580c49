// vandrel-csv run as a user runs it: the catalogue out to CSV and back, the rows it refuses, the table's
// limit, the character sets it reads, and the lock it shares with the programs.
#include "support/record_images.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string csv_tool = VANDREL_CSV_PROGRAM;
const std::string ostrel = OSTREL_PROGRAM;

// The test's literals are GBK, as the programs' are; UTF-8 is written as u8"" literals.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

constexpr std::size_t record_size = 112;

// A record as the data file holds it, written by the tests' own image maker.
stored_record record(const char* title, const char* author, int number, const char* press, const char* time,
                     double price, bool live = true) {
    return stored_record{title, author, number, press, time, price, live ? 1 : 0};
}

std::string images(const std::vector<stored_record>& records) {
    std::string file;
    for (const stored_record& each : records) file += image_of(each);
    return file;
}

// The live records of a data file (flag3, at offset 104, is 1), each as its stored image.
std::vector<std::string> live_images(const std::string& file) {
    std::vector<std::string> live;
    for (std::size_t at = 0; at + record_size <= file.size(); at += record_size)
        if (file.compare(at + 104, 4, std::string("\1\0\0\0", 4)) == 0) live.push_back(file.substr(at, record_size));
    return live;
}

// The fixture catalogue: Chinese texts, negative class numbers, deleted slots, prices that print long.
std::vector<stored_record> fixture() {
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

class csv_tool_test : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string data() const { return read_file_bytes(path("bookinformation")); }
    void write(const std::string& name, std::string_view bytes) { write_file_bytes(path(name), bytes); }
    program_run csv(const std::vector<std::string>& arguments, const std::string& locale = "LC_ALL=C") {
        return run_program(csv_tool, arguments, "", folder_.path(), {locale});
    }
    // As the unprivileged user when the tests run as root (as in CI), so that file permissions count.
    program_run csv_as_user(const std::vector<std::string>& arguments) {
        if (geteuid() != 0) return csv(arguments);
        std::vector<std::string> command{"--reuid=65534", "--regid=65534", "--clear-groups", "--", csv_tool};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_program("/usr/bin/setpriv", command, "", folder_.path());
    }

    scratch_folder folder_;
};

// --- export -------------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, ExportWritesTheHeaderAndEachLiveBookInSlotOrderWithCrlfLineEnds) {
    write("bookinformation", images(fixture()));
    program_run run = csv({"export"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, header_utf8() + utf8(u8"红楼梦,曹雪芹,-5,人民文学出版社,1982年,0.1\r\n"
                                                u8"十个汉字的书名正好满,A,-2147483648,出版社,2001-05,1e-300\r\n"
                                                u8"Alpha,Ann,2147483647,PressA,2001,123456789.125\r\n"
                                                u8"零,Z,0,P,T,-0\r\n"
                                                u8"Tiny,T,7,P,T,5e-324\r\n"));
}

TEST_F(csv_tool_test, ExportInGbkWritesTheStoredBytesAndTheBomOnlyWhenAsked) {
    write("bookinformation", images({record("红楼梦", "曹雪芹", 1, "人民", "1982年", 59.7)}));
    program_run gbk = csv({"export", "--encoding", "gbk"});
    EXPECT_EQ(gbk.status, 0);
    EXPECT_EQ(gbk.output, "书名,作者,分类号,出版单位,出版时间,价格\r\n红楼梦,曹雪芹,1,人民,1982年,59.7\r\n");

    program_run marked = csv({"--bom", "export"});
    EXPECT_EQ(marked.status, 0);
    EXPECT_EQ(marked.output, "\xEF\xBB\xBF" + header_utf8() + utf8(u8"红楼梦,曹雪芹,1,人民,1982年,59.7\r\n"));
}

// Files that other programs wrote may hold texts a dialogue never lets through; the CSV keeps them whole.
TEST_F(csv_tool_test, ExportQuotesFieldsThatHoldCommasQuotesOrLineEnds) {
    write("bookinformation", images({record("a,b", "say\"hi\"", 1, "two\r\nlines", " padded", 2)}));
    program_run run = csv({"export"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, header_utf8() + "\"a,b\",\"say\"\"hi\"\"\",1,\"two\r\nlines\",\" padded\",2\r\n");
}

// The longest forms a text can take once written: 21 quotes, each doubled, and bytes 0x80, each the euro
// sign of three UTF-8 bytes, with a quote that makes the field quoted.
TEST_F(csv_tool_test, ExportWritesTheLongestTextsWhole) {
    std::string quotes(21, '"');
    std::string euros = std::string(20, '\x80') + "\"";
    write("bookinformation", images({record(quotes.c_str(), euros.c_str(), 1, quotes.c_str(), euros.c_str(), 2)}));
    std::string quoted_quotes = "\"" + std::string(42, '"') + "\"";
    std::string quoted_euros = "\"";
    for (int k = 0; k < 20; ++k) quoted_euros += utf8(u8"€");
    quoted_euros += "\"\"\"";
    program_run run = csv({"export", "out.csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file_bytes(path("out.csv")), header_utf8() + quoted_quotes + "," + quoted_euros + ",1," +
                                                    quoted_quotes + "," + quoted_euros + ",2\r\n");
}

TEST_F(csv_tool_test, ExportToAFileLeavesTheCatalogueAsItWas) {
    std::string catalogue = images(fixture());
    write("bookinformation", catalogue);
    program_run run = csv({"export", "out.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "已把5本图书写入 out.csv。\n");
    EXPECT_EQ(read_file_bytes(path("out.csv")), csv({"export"}).output);
    EXPECT_EQ(data(), catalogue);
}

TEST_F(csv_tool_test, ExportOfNoCatalogueIsTheHeaderAlone) {
    program_run run = csv({"export"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, header_utf8());
    EXPECT_FALSE(file_exists(path("bookinformation")));
}

// --- the round trip ------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, ExportThenImportReplacingGivesTheSameLiveRecordsByteForByte) {
    std::string catalogue = images(fixture());
    write("bookinformation", catalogue);
    struct way {
        std::vector<std::string> export_options;
        std::vector<std::string> import_options;
    };
    for (const way& each : {way{{}, {}}, way{{"--bom"}, {}}, way{{"--encoding", "gbk"}, {"--encoding=gbk"}}}) {
        std::vector<std::string> out{"export", "out.csv"};
        out.insert(out.end(), each.export_options.begin(), each.export_options.end());
        ASSERT_EQ(csv(out).status, 0);

        scratch_folder empty;
        std::vector<std::string> in{"import", "--replace", path("out.csv")};
        in.insert(in.end(), each.import_options.begin(), each.import_options.end());
        program_run imported = run_program(csv_tool, in, "", empty.path());
        EXPECT_EQ(imported.status, 0) << imported.errors;
        EXPECT_EQ(imported.errors, "");
        std::string copy = read_file_bytes(empty.file("bookinformation"));
        EXPECT_EQ(copy.size(), 5 * record_size);  // the live books alone
        EXPECT_EQ(live_images(copy), live_images(catalogue));
    }
}

// --- import ---------------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, ImportAddsTheBooksAfterTheLiveOnesAndDropsDeletedSlots) {
    write("bookinformation", images({record("Old", "A", 1, "P", "T", 1), record("Gone", "B", 2, "P", "T", 2, false),
                                     record("Kept", "C", 3, "P", "T", 3)}));
    write("in.csv", header_utf8() + utf8(u8"新书,作者,-9,出版社,2024,19.99\r\nNext,X,4,P,T,.5\r\n"));
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "已导入2本图书，目录中现有4本。\n");
    EXPECT_EQ(data(), images({record("Old", "A", 1, "P", "T", 1), record("Kept", "C", 3, "P", "T", 3),
                              record("新书", "作者", -9, "出版社", "2024", 19.99), record("Next", "X", 4, "P", "T", 0.5)}));
}

TEST_F(csv_tool_test, ImportReadsFilesWithoutHeaderOrFinalLineEndAndSkipsBlankLines) {
    write("in.csv", "A,B,1,P,T,2\n\n\r\nC,D,+3,P,T,+4.25");
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(data(), images({record("A", "B", 1, "P", "T", 2), record("C", "D", 3, "P", "T", 4.25)}));
}

TEST_F(csv_tool_test, ImportReadsGbkAndUtf8WithOrWithoutBom) {
    const std::string expected = images({record("红楼梦", "曹雪芹", 1, "人民文学出版社", "1982年", 59.7)});
    struct input {
        std::string bytes;
        std::vector<std::string> options;
    };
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

// Each bad row, after a good one, with the line its message must give: nothing is written.
TEST_F(csv_tool_test, EachBadRowIsNamedWithItsFieldAndReasonAndNothingIsWritten) {
    struct bad_row {
        std::string row;
        std::string message;
    };
    const bad_row rows[] = {
        {"A,B,1,P,T", "in.csv:3: 价格：缺少这一项（这一行只有5项，应有6项）"},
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
        {"A,B,1,P,T,inf", "in.csv:3: 价格：不是有限的数"},
        {"A,B,1,P,T,nan", "in.csv:3: 价格：不是有限的数"},
        {"A,B,1,P,T,1e400", "in.csv:3: 价格：超出能表示的范围"},
        {"A,B\"x,1,P,T,2", "in.csv:3: 引号不成对或位置不对，无法读下去"},
        {"A,\"B,1,P,T,2", "in.csv:3: 引号不成对或位置不对，无法读下去"},
    };
    const std::string catalogue = images({record("Old", "A", 1, "P", "T", 1), record("Gone", "B", 2, "P", "T", 2, false)});
    for (const bad_row& each : rows) {
        SCOPED_TRACE(each.row);
        write("bookinformation", catalogue);
        write("in.csv", header_utf8() + "Good,G,1,P,T,1\r\n" + each.row + "\r\n");
        program_run run = csv({"import", "in.csv"});
        EXPECT_EQ(run.status, 1);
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
              "in.csv:8: 分类号：缺少这一项（这一行只有2项，应有6项）\n"
              "in.csv:8: 出版单位：缺少这一项（这一行只有2项，应有6项）\n"
              "in.csv:8: 出版时间：缺少这一项（这一行只有2项，应有6项）\n"
              "in.csv:8: 价格：缺少这一项（这一行只有2项，应有6项）\n"
              "in.csv：3行有误；没有导入任何图书。\n");
    EXPECT_FALSE(file_exists(path("bookinformation")));
}

TEST_F(csv_tool_test, GbkBytesForcedToBeReadAsUtf8AreRefusedAndBrokenGbkIsNamed) {
    write("in.csv", "红楼梦,曹雪芹,1,人民,1982年,59.7\r\n");
    program_run as_utf8 = csv({"import", "--encoding", "utf-8", "in.csv"});
    EXPECT_EQ(as_utf8.status, 1);
    EXPECT_NE(as_utf8.errors.find("in.csv:1: 书名：不是有效的UTF-8文本"), std::string::npos) << as_utf8.errors;
    write("in.csv", header_utf8() + "Good,G,1,P,T,1\r\nA,\xC3\x28,1,P,T,2\r\n");
    program_run broken_utf8 = csv({"import", "--encoding=utf-8", "in.csv"});
    EXPECT_EQ(broken_utf8.status, 1);
    EXPECT_EQ(broken_utf8.errors, "in.csv:3: 作者：不是有效的UTF-8文本\nin.csv：1行有误；没有导入任何图书。\n");

    write("in.csv", "A,B,1,P,\x81\x20,2\r\n");  // a lead byte without its second byte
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
    std::string text = header_utf8();
    for (int k = 1; k <= books; ++k) text += "Book" + std::to_string(k) + ",A," + std::to_string(k) + ",P,T,1.5\r\n";
    return text;
}

TEST_F(csv_tool_test, AThousandBooksAreRefusedAndNineHundredNinetyNineAccepted) {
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
    ASSERT_EQ(file.size(), 999 * record_size);
    EXPECT_EQ(file.substr(998 * record_size), images({record("Book999", "A", 999, "P", "T", 1.5)}));
}

TEST_F(csv_tool_test, AddingCountsOnlyTheLiveBooksAlreadyThere) {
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
        program_in_progress holder(ostrel, folder_.path());
        ASSERT_TRUE(holder.wait_for("8.退出系统"));
        program_run refused = csv({"import", "in.csv"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.errors, "vandrel-csv：数据文件 bookinformation 已在另一个程序中打开；没有导入任何图书。\n");
        EXPECT_EQ(data(), catalogue);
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
    fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    program_run no_lock = csv_as_user({"import", "in.csv"});
    EXPECT_EQ(no_lock.status, 1);
    EXPECT_EQ(no_lock.errors, "vandrel-csv：保存失败：没有写入权限；数据文件没有改变。\n");

    program_run no_export = csv_as_user({"export", "out.csv"});
    EXPECT_EQ(no_export.status, 1);
    EXPECT_EQ(no_export.errors, "out.csv：无法写入：没有写入权限。\n");
    EXPECT_EQ(no_export.output, "");

    // With the lock file there already, the lock holds and the save is what fails.
    fs::permissions(folder_.path(), fs::perms::owner_write, fs::perm_options::add);
    write("bookinformation.lock", "");
    fs::permissions(folder_.path(), fs::perms::owner_write, fs::perm_options::remove);
    program_run no_save = csv_as_user({"import", "in.csv"});
    EXPECT_EQ(no_save.status, 1);
    EXPECT_EQ(no_save.errors, "vandrel-csv：保存失败：没有写入权限；数据文件没有改变。\n");

    fs::permissions(folder_.path(), fs::perms::owner_all);
    EXPECT_EQ(data(), catalogue);
    EXPECT_FALSE(file_exists(path("out.csv")));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_.path())) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bookinformation", "bookinformation.lock", "in.csv"}));
}

TEST_F(csv_tool_test, DataOptionNamesTheCatalogueAndItsLock) {
    write("in.csv", rows_of_books(1));
    std::filesystem::create_directory(path("elsewhere"));
    program_run run = csv({"import", "--data", "elsewhere/books", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(read_file_bytes(path("elsewhere/books")), images({record("Book1", "A", 1, "P", "T", 1.5)}));
    EXPECT_TRUE(file_exists(path("elsewhere/books.lock")));
    EXPECT_FALSE(file_exists(path("bookinformation")));
    EXPECT_EQ(csv({"export", "--data=elsewhere/books", "--encoding", "gbk"}).output,
              "书名,作者,分类号,出版单位,出版时间,价格\r\nBook1,A,1,P,T,1.5\r\n");
}

// --- the command line -------------------------------------------------------------------------------------------

TEST_F(csv_tool_test, HelpAndVersionPrintAndSucceed) {
    program_run help = csv({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("用法：vandrel-csv export [选项] [文件]\n", 0), 0u) << help.output;
    for (const char* option : {"--data", "--encoding", "--bom", "--replace"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    EXPECT_EQ(csv({"import", "--help", "--nonsense"}).output, help.output);

    program_run version = csv({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "vandrel-csv (vandrel) " SUITE_VERSION "\n以 MIT 许可证发布。\n");
}

TEST_F(csv_tool_test, AWrongCommandLineGivesOneLineAndStatusTwo) {
    write("bookinformation", images({record("Old", "A", 1, "P", "T", 1)}));
    const std::string catalogue = data();
    struct wrong {
        std::vector<std::string> arguments;
        std::string message;
    };
    const wrong cases[] = {
        {{}, "vandrel-csv：缺少命令：export 或 import（vandrel-csv --help 显示用法）"},
        {{"list"}, "vandrel-csv：不认识的命令 list：只有 export 和 import（vandrel-csv --help 显示用法）"},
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
    };
    for (const wrong& each : cases) {
        SCOPED_TRACE(each.message);
        program_run run = csv(each.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, each.message + "\n");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(data(), catalogue);
        EXPECT_FALSE(file_exists(path("a.csv")));
    }
}

TEST_F(csv_tool_test, MessagesFollowTheLocalesCharacterSet) {
    write("in.csv", "A,B,x,P,T,1\r\n");
    EXPECT_EQ(csv({"import", "in.csv"}, "LC_ALL=C.UTF-8").errors,
              utf8(u8"in.csv:1: 分类号：不是整数\nin.csv：1行有误；没有导入任何图书。\n"));
    EXPECT_EQ(csv({"import", "in.csv"}, "LC_ALL=C").errors,
              "in.csv:1: 分类号：不是整数\nin.csv：1行有误；没有导入任何图书。\n");
    // A file name typed in UTF-8 is shown as typed.
    std::string name = utf8(u8"书单.csv");
    write(name, "A,B,x,P,T,1\r\n");
    EXPECT_EQ(csv({"import", name}, "LC_ALL=C.UTF-8").errors.substr(0, name.size() + 2), name + ":1");
}

}  // namespace
