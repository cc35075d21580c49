// vandrel-csv find, and what import makes of books the catalogue already holds and of a spreadsheet's
// habits: full-width digits, a header in English, short rows.
#include "support/record_images.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the CSV program as a process of its own and compares its exit status, output and messages,
// and the bytes of the catalogue file "bookinformation", with what is expected. Tests write record
// images or CSV rows into a scratch folder, run find, import or export there, and read the results
// back. Runs within one test share the folder, so a later run starts from the catalogue an earlier
// one left, and the order of the steps counts. The CSV that find writes is expected in UTF-8
// unless an option says otherwise, the messages in GBK.
const std::string csv_tool = VANDREL_CSV_PROGRAM;

// The test's literals are GBK, as the programs' are; UTF-8 is written as u8"" literals.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// The last member of the record is 1 for a live book and 0 for a deleted one, which keeps its
// place in the file.
stored_record record(const char* title, const char* author, int number, const char* press, const char* time,
                     double price, bool live = true) {
    return stored_record{title, author, number, press, time, price, live ? 1 : 0};
}

// The images follow one another with nothing between them, so comparing the result with the file
// checks the order of the books as well as their fields.
std::string images(const std::vector<stored_record>& records) {
    std::string file;
    for (const stored_record& each : records) file += image_of(each);
    return file;
}

// Four of the five are live, the number the import messages below count from. The titles overlap
// on purpose of the searches: "楼梦" is in three of them, one deleted, so a search for it must give
// exactly two rows.
std::vector<stored_record> catalogue() {
    return {
        record("红楼梦", "曹雪芹", 1, "人民文学出版社", "1982年", 59.7),
        record("西游记", "吴承恩", 2, "人民文学出版社", "1980年", 45.5),
        record("青楼梦", "俞达", 3, "上海古籍", "1990", 12),
        record("红楼梦魇", "张爱玲", 4, "皇冠", "1977", 8.25, false),  // deleted: never found
        record("Java编程", "Bruce", 5, "机械工业出版社", "2007", 108),
    };
}

const std::string header = utf8(u8"书名,作者,分类号,出版单位,出版时间,价格\r\n");
const std::string red_chamber = utf8(u8"红楼梦,曹雪芹,1,人民文学出版社,1982年,59.7\r\n");
const std::string journey = utf8(u8"西游记,吴承恩,2,人民文学出版社,1980年,45.5\r\n");
const std::string green_chamber = utf8(u8"青楼梦,俞达,3,上海古籍,1990,12\r\n");
const std::string java = utf8(u8"Java编程,Bruce,5,机械工业出版社,2007,108\r\n");

// Google Test makes a new fixture object for each test, so each has its own folder_ and no
// catalogue until it writes one.
class csv_find_test : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string data() const { return read_file_bytes(path("bookinformation")); }
    void write(const std::string& name, std::string_view bytes) { write_file_bytes(path(name), bytes); }
    // The program works in the scratch folder, so plain names such as "in.csv" and the catalogue
    // are found there. The locale is handed over as an environment setting; under the default,
    // messages come in GBK and can be compared with plain literals.
    program_run csv(const std::vector<std::string>& arguments, const std::string& locale = "LC_ALL=C") {
        return run_program(csv_tool, arguments, "", folder_.path(), {locale});
    }
    scratch_folder folder_;
};

// Letters may match the text itself, the pinyin initials of its characters, or both in a row:
// "javabc" is "Java" followed by b and c for 编程. "LM" finds the end of both hlm and qlm. "5" finds
// nothing although a book has that class number.
TEST_F(csv_find_test, FindWritesTheLiveBooksAPartOrTheInitialsBringUpAsCsv) {
    struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string rows;
        int status;
    } cases[] = {
        {"a part of titles", {"find", "楼梦"}, red_chamber + green_chamber, 0},
        {"the whole title", {"find", "西游记"}, journey, 0},
        {"an author", {"find", "雪芹"}, red_chamber, 0},
        {"a publisher", {"find", "人民文学"}, red_chamber + journey, 0},
        {"initials of a title", {"find", "hlm"}, red_chamber, 0},
        {"initials of a part, case aside", {"find", "LM"}, red_chamber + green_chamber, 0},
        {"initials of a publisher", {"find", "shgj"}, green_chamber, 0},
        {"letters of the text and initials", {"find", "javabc"}, java, 0},
        {"letters of an author", {"find", "bru"}, java, 0},
        {"a deleted book is not found", {"find", "张爱玲"}, "", 1},
        {"nothing", {"find", "水浒"}, "", 1},
        {"no initials", {"find", "zzz"}, "", 1},
        {"the class number is not searched", {"find", "5"}, "", 1},
        {"a text after --", {"find", "--", "xyj"}, journey, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so a case that changed the file could not spoil the next.
        write("bookinformation", images(catalogue()));
        program_run run = csv(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // The header is expected even when no book matches; then only the status and the message
        // tell.
        EXPECT_EQ(run.output, header + c.rows);
        // The searched text is the last argument in each case, also where "--" stands before it.
        std::string said = c.status == 0 ? "" : "vandrel-csv：没有找到与“" + c.arguments.back() + "”相符的图书。\n";
        EXPECT_EQ(run.errors, said);
        // A search must leave the catalogue byte for byte as it was, the deleted record included.
        EXPECT_EQ(data(), images(catalogue()));
    }
}

TEST_F(csv_find_test, FindTakesTheExportsEncodingsAndTheTextInTheLocalesCharacterSet) {
    write("bookinformation", images(catalogue()));
    program_run gbk = csv({"find", "--encoding", "gbk", "xyj"});
    EXPECT_EQ(gbk.status, 0) << gbk.errors;
    // A plain literal, so these are the GBK bytes; the same row as journey, in the other encoding.
    EXPECT_EQ(gbk.output, "书名,作者,分类号,出版单位,出版时间,价格\r\n西游记,吴承恩,2,人民文学出版社,1980年,45.5\r\n");
    program_run bom = csv({"find", "--bom", "xyj"});
    EXPECT_EQ(bom.output, "\xEF\xBB\xBF" + header + journey);
    // Typed in a UTF-8 locale, the text is UTF-8 and is found as the GBK the catalogue holds.
    program_run typed = csv({"find", utf8(u8"游记")}, "LC_ALL=C.UTF-8");
    EXPECT_EQ(typed.status, 0) << typed.errors;
    EXPECT_EQ(typed.output, header + journey);
}

TEST_F(csv_find_test, FindReadsNoCatalogueAsNoBooksAndANamedMissingOneAsAMistake) {
    program_run none = csv({"find", "hlm"});
    EXPECT_EQ(none.status, 1);
    // With no catalogue there the search runs over no books and still writes the header.
    EXPECT_EQ(none.output, header);
    // A folder under the catalogue's name exists but cannot be read as a file. The status is 1 as
    // before, so the empty output, without even a header, and the message are what set this apart
    // from finding nothing.
    std::filesystem::create_directory(path("bookinformation"));  // no file to read
    program_run damaged = csv({"find", "hlm"});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.output, "");
    EXPECT_NE(damaged.errors.find("无法读取数据文件"), std::string::npos) << damaged.errors;
}

TEST_F(csv_find_test, HelpSaysHowToFindAndWhatImportMakesOfDoublesAndSpreadsheets) {
    program_run help = csv({"--help"});
    EXPECT_EQ(help.status, 0);
    // Only fragments are looked for, so the wording around them can change; the options, the exit
    // status and the English header must stay in the help.
    for (const char* said : {"vandrel-csv find [选项] 文字", "拼音首字母", "hlm 找到 红楼梦", "在终端上是一张表", "没有找到为1",
                             "六项都相同", "--replace", "--allow-duplicates", "全角数字", "Title,Author,Class,Publisher,Published,Price"})
        EXPECT_NE(help.output.find(said), std::string::npos) << said;
}

// --- doubles ----------------------------------------------------------------------------------------------------

TEST_F(csv_find_test, ReimportingAnExportImportsNothingAndSaysReplaceBringsItBack) {
    write("bookinformation", images(catalogue()));
    // An ASSERT, since without all.csv the three imports below would have nothing to show.
    ASSERT_EQ(csv({"export", "all.csv"}).status, 0);
    program_run again = csv({"import", "all.csv"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "");
    EXPECT_EQ(again.errors, "all.csv：文件中的4本图书目录中都已有（六项都相同），没有导入任何图书。要用改过的导出文件取代"
                            "目录中的图书，请用 --replace；确要再加一份，请用 --allow-duplicates。\n");
    // Refusing the import must not touch the file, so the deleted record is still in it too.
    EXPECT_EQ(data(), images(catalogue()));

    program_run replaced = csv({"import", "--replace", "all.csv"});
    EXPECT_EQ(replaced.status, 0) << replaced.errors;
    EXPECT_EQ(replaced.errors, "");
    // Four books and not eight: the file's rows take the place of the live books. The next import
    // starts from these four and adds four, which gives its 8.
    EXPECT_EQ(replaced.output, "已导入4本图书，目录中现有4本。\n");

    program_run anyway = csv({"import", "--allow-duplicates", "all.csv"});
    EXPECT_EQ(anyway.status, 0) << anyway.errors;
    EXPECT_EQ(anyway.errors, "");
    EXPECT_EQ(anyway.output, "已导入4本图书，目录中现有8本。\n");
}

TEST_F(csv_find_test, SomeDoublesAreNamedInOneWarningAndImported) {
    write("bookinformation", images(catalogue()));
    // One field apart is another book; a deleted book is none; a row twice in the file is two copies.
    write("in.csv", header + journey + utf8(u8"西游记,吴承恩,2,人民文学出版社,1980年,45.6\r\n") +
                        utf8(u8"红楼梦魇,张爱玲,4,皇冠,1977,8.25\r\n新书,某人,9,P,T,1\r\n新书,某人,9,P,T,1\r\n") + java);
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "in.csv：有2行与目录中已有的图书六项都相同，这些行也会导入（要以文件取代目录中的图书，请用 --replace）：\n"
                          "in.csv:2: 西游记（吴承恩）\n"
                          "in.csv:7: Java编程（Bruce）\n");
    // Doubles are imported with the rest: 4 live books and 6 rows make 10.
    EXPECT_EQ(run.output, "已导入6本图书，目录中现有10本。\n");
}

TEST_F(csv_find_test, AWarningOfManyDoublesTakesTwentyLinesAndCountsTheRest) {
    std::vector<stored_record> books;
    std::string rows;
    for (int k = 0; k < 30; ++k) {
        std::string title = "T" + std::to_string(k);
        books.push_back(stored_record{title, "A", k, "P", "T", 1.0, 1});
        // The same six fields as the record just added, so each of these rows is a double. There
        // is no header, so row k stands on line k + 1.
        rows += title + ",A," + std::to_string(k) + ",P,T,1\r\n";
    }
    write("bookinformation", images(books));
    // One row that is new. If the file held only doubles, the import would be refused, as for the
    // export above, and there would be no warning to count.
    write("in.csv", rows + "New,A,1,P,T,1\r\n");
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::string expected = "in.csv：有30行与目录中已有的图书六项都相同，这些行也会导入（要以文件取代目录中的图书，请用 --replace）：\n";
    // One heading, 18 named rows and the closing line make the twenty; 30 - 18 leaves the 12 it
    // counts.
    for (int k = 0; k < 18; ++k) expected += "in.csv:" + std::to_string(k + 1) + ": T" + std::to_string(k) + "（A）\n";
    expected += "in.csv：另有12行没有列出。\n";
    EXPECT_EQ(run.errors, expected);
    EXPECT_EQ(run.output, "已导入31本图书，目录中现有61本。\n");
}

// --- a spreadsheet's habits -------------------------------------------------------------------------------------

TEST_F(csv_find_test, FullWidthDigitsInTheNumberFieldsAreDigitsAndStayAsTypedInTexts) {
    write("in.csv", utf8(u8"书名,作者,分类号,出版单位,出版时间,价格\r\n"
                         u8"红楼梦,曹雪芹,１２,人民文学出版社,２００１,５９．７\r\n"
                         u8"A,B,－３,P,T,＋１．５\r\n"));
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // The class number and the price are read as numbers, signs and point included: －３ becomes -3
    // and ＋１．５ becomes 1.5. The publishing time is a text and keeps its full-width ２００１.
    EXPECT_EQ(data(), images({record("红楼梦", "曹雪芹", 12, "人民文学出版社", "２００１", 59.7),
                              record("A", "B", -3, "P", "T", 1.5)}));
    // Import adds to what is there, so the catalogue is emptied for the second file's book to be
    // compared alone.
    write("bookinformation", "");
    write("in.csv", "红楼梦,曹雪芹,１２,人民文学出版社,２００１,５９．７\r\n");  // GBK
    EXPECT_EQ(csv({"import", "in.csv"}).status, 0);
    EXPECT_EQ(data(), images({record("红楼梦", "曹雪芹", 12, "人民文学出版社", "２００１", 59.7)}));
}

// The long hint is expected where a first row of six names is not recognised; the rows with
// digits, 2001 or １２, get only the errors of their fields. The name with five fields is reported
// as a short row, without the hint.
TEST_F(csv_find_test, AHeaderInEnglishIsAHeaderAndOneThatIsNoneIsNamedFirst) {
    struct {
        const char* name;
        std::string first_row;
        int status;
        std::string errors;
    } cases[] = {
        {"the fields' names", "Title,Author,Class,Publisher,Published,Price", 0, ""},
        {"other names, other case", "BOOK TITLE,author,Class Number,press,Date,price", 0, ""},
        {"blanks around", " Title , Author ,Class,Publisher,Year,Price", 0, ""},
        {"words that name no field", "Name,Writer,Code,Pub,When,Cost", 1,
         "in.csv：第一行像是表头，但认不出各项：表头应为 书名,作者,分类号,出版单位,出版时间,价格（或 "
         "Title,Author,Class,Publisher,Published,Price），不是表头的话请删去这一行。\n"
         "in.csv:1: 分类号：不是整数\n"
         "in.csv:1: 价格：不是数\n"
         "in.csv：1行有误；没有导入任何图书。\n"},
        {"a Chinese header with a name wrong", "书名,作者,分类,出版单位,出版时间,价格", 1,
         "in.csv：第一行像是表头，但认不出各项：表头应为 书名,作者,分类号,出版单位,出版时间,价格（或 "
         "Title,Author,Class,Publisher,Published,Price），不是表头的话请删去这一行。\n"
         "in.csv:1: 分类号：不是整数\n"
         "in.csv:1: 价格：不是数\n"
         "in.csv：1行有误；没有导入任何图书。\n"},
        {"a book that is wrong is no header", "Name,Writer,x,Pub,2001,Cost", 1,
         "in.csv:1: 分类号：不是整数\n"
         "in.csv:1: 价格：不是数\n"
         "in.csv：1行有误；没有导入任何图书。\n"},
        {"full-width digits are digits", "Name,Writer,１２,Pub,When,Cost", 1,
         "in.csv:1: 价格：不是数\n"
         "in.csv：1行有误；没有导入任何图书。\n"},
        {"a header of five fields is a short row", "Title,Author,Class,Publisher,Price", 1,
         "in.csv:1: 分类号：不是整数\n"
         "in.csv:1: 这一行只有5项，应有6项\n"
         "in.csv：1行有误；没有导入任何图书。\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, because a successful import would leave a book that the next
        // case's comparison would find. The fixture's csv() works in folder_, so run_program is
        // called directly.
        scratch_folder empty;
        // The second row is a correct book. It is imported when the header is recognised and held
        // back when it is not, since one wrong row stops the whole import.
        write_file_bytes(empty.file("in.csv"), c.first_row + "\r\nA,B,1,P,T,2\r\n");
        program_run run = run_program(csv_tool, {"import", "in.csv"}, "", empty.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, c.errors);
        if (c.status == 0) {
            // Exactly one book: a recognised header is skipped and not stored as a row.
            EXPECT_EQ(read_file_bytes(empty.file("bookinformation")), images({record("A", "B", 1, "P", "T", 2)}));
        }
    }
}

TEST_F(csv_find_test, ARowOfSemicolonsGivesTheHintFirstThenOneLineForEachShortRow) {
    write("in.csv", "A;B;1;P;T;2\r\nC;D;1;P;T;2\r\nE,F\r\n");
    program_run run = csv({"import", "in.csv"});
    EXPECT_EQ(run.status, 1);
    // The first two rows have no comma and count as one field each, the third has one comma and
    // counts as two. The hint about semicolons comes once, from the first row, though the second
    // has them too.
    EXPECT_EQ(run.errors, "in.csv：第一行只有一项，其中有分号：各项要用逗号分隔，请把文件另存为以逗号分隔的CSV。\n"
                          "in.csv:1: 这一行只有1项，应有6项\n"
                          "in.csv:2: 这一行只有1项，应有6项\n"
                          "in.csv:3: 这一行只有2项，应有6项\n"
                          "in.csv：3行有误；没有导入任何图书。\n");
}

}  // namespace
