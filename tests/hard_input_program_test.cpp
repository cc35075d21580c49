// The built programs given what breaks careless buffers: a catalogue of texts that are no GBK listed on a
// UTF-8 terminal, and lines far longer than any buffer of the programs.
#include "store/book_record.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iconv.h>
#include <string>

namespace {

const std::string ostrel = OSTREL_PROGRAM;
const std::string pellory = PELLORY_PROGRAM;

const std::string pause_prompt = "请按任意键继续. . .";

// --- a catalogue whose listing meets the edge of the conversion buffer at a byte that is no GBK -------------

book_information book_of(char text_byte, std::size_t length, double price) {
    book_information made{};
    for (char* field : {made.book_name, made.book_author, made.Press, made.time_publish})
        std::string(length, text_byte).copy(field, length);
    made.list_number = 7;
    made.price = price;
    made.flag3 = 1;
    return made;
}

// `fillers` books of 21-letter texts, the first of them at `first_price`, then ten books whose texts are
// 0xFF bytes.
std::string crafted_catalogue(int fillers, double first_price) {
    std::string file;
    auto add = [&](const book_information& book) {
        unsigned char image[record_image_size];
        encode_record(book, record_image(image, record_image_size));
        file.append(reinterpret_cast<const char*>(image), record_image_size);
    };
    for (int k = 0; k < fillers; ++k) add(book_of('a', 21, k == 0 ? first_price : 12));
    for (int k = 0; k < 10; ++k) add(book_of('\xFF', 21, 12));
    return file;
}

// What a UTF-8 terminal must show for the GBK a program writes: every 0xFF byte a '?', the rest converted.
std::string shown_on_utf8_terminal(std::string gbk) {
    for (char& c : gbk)
        if (c == '\xFF') c = '?';
    iconv_t cd = iconv_open("UTF-8", "GBK");
    std::string out(gbk.size() * 2, '\0');
    char* in = gbk.data();
    std::size_t in_left = gbk.size();
    char* target = out.data();
    std::size_t out_left = out.size();
    std::size_t done = iconv(cd, &in, &in_left, &target, &out_left);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << "the listing holds other bytes that are no GBK";
    out.resize(out.size() - out_left);
    return out;
}

// The listing's screen as a UTF-8 terminal shows it, and where in it the first bad text stands.
struct listing_screen {
    std::string shown;      // the whole output
    std::size_t start = 0;  // where the listing begins: just after its screen was cleared
    std::size_t first_bad = 0;
};

listing_screen list_crafted(const scratch_folder& folder, int fillers, double first_price) {
    write_file_bytes(folder.file("bookinformation"), crafted_catalogue(fillers, first_price));
    program_run run = run_program(ostrel, "2x", folder.path());
    listing_screen screen{shown_on_utf8_terminal(run.output)};
    screen.first_bad = screen.shown.find('?');
    screen.start = screen.shown.rfind('\f', screen.first_bad) + 1;
    return screen;
}

TEST(HardInput, BadTextsAtTheEdgeOfTheConversionBufferAreShownAsQuestionMarks) {
    // The listing goes to the conversion in one piece, converted into buffers of 4096 bytes. The first
    // filler's price, written out in full, moves the first bad text to exactly the 4097th byte.
    constexpr std::size_t edge = 4096;
    scratch_folder folder;
    listing_screen measure = list_crafted(folder, 25, 12);
    ASSERT_NE(measure.first_bad, std::string::npos);
    std::string title = reinterpret_cast<const char*>(u8"书名:");
    std::size_t first_block = measure.shown.find(title, measure.start);
    std::size_t block_size = measure.shown.find(title, first_block + 1) - first_block;
    long long before = static_cast<long long>(measure.first_bad - measure.start);
    long long fillers = 25 + static_cast<long long>(std::floor(static_cast<double>(static_cast<long long>(edge) - before) /
                                                               static_cast<double>(block_size)));
    long long short_by = static_cast<long long>(edge) - before - (fillers - 25) * static_cast<long long>(block_size);
    ASSERT_GE(fillers, 1);
    // 5e(n + 1) has n + 2 digits before its point, n more than the other fillers' 12.
    double first_price = 5 * std::pow(10.0, static_cast<double>(short_by + 1));

    listing_screen expected = list_crafted(folder, static_cast<int>(fillers), first_price);
    ASSERT_EQ(expected.first_bad - expected.start, edge) << "the catalogue does not reach the edge";

    program_run run = run_program(ostrel, "2x", folder.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(run.output == expected.shown) << "the listing differs from byte "
        << std::mismatch(run.output.begin(), run.output.end(), expected.shown.begin(), expected.shown.end()).first -
               run.output.begin();
}

// --- lines longer than the programs' line buffer ----------------------------------------------------------------

TEST(HardInput, AKeyAfterALineOf5000BlanksIsTheNextLinesKey) {
    // A title search for "x" with a line of blanks behind it, then the key for the pause. However long the
    // line, the pause takes the next line's key, and the rest is as after a short line.
    scratch_folder folder;
    program_run long_line = run_program(pellory, "3x" + std::string(5000, ' ') + "\nq", folder.path());
    program_run short_line = run_program(pellory, "3x     \nq", folder.path());
    EXPECT_EQ(long_line.status, short_line.status);
    std::size_t pauses = 0;
    for (std::size_t at = long_line.output.find(pause_prompt); at != std::string::npos;
         at = long_line.output.find(pause_prompt, at + 1))
        ++pauses;
    EXPECT_EQ(pauses, 1u);
    EXPECT_TRUE(long_line.output == short_line.output)
        << long_line.output.size() << " bytes after the long line, " << short_line.output.size() << " after the short one";
}

}  // namespace
