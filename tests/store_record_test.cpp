/*
 * Checks the 112-byte image of a book record and the rules of the in-memory table. The image tests
 * set encode_record and decode_record against bytes laid out by hand, so an error made alike in
 * both directions still shows. Further cases cover signs, padding, bytes behind a terminator and
 * text with no terminator. The table tests fill the shared info and count through fill_table,
 * which clears them first, so they do not depend on the order they run in.
 */
#include "store/book_record.h"
#include "store/book_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// The image as the data file format gives it, byte by byte, independent of the record in memory.
std::string image_by_offsets() {
    // The zero fill supplies what is not set below: the tails of the texts, the upper bytes of the
    // numbers, the padding at 92 to 95 and FLAG at 108.
    std::string image(112, '\0');
    std::memcpy(&image[0], "Title", 5);
    std::memcpy(&image[22], "Author", 6);
    image[44] = '\x2A';  // 42, little-endian
    std::memcpy(&image[48], "Press", 5);
    std::memcpy(&image[70], "2021-05", 7);
    // 35.5 = 0x4041C00000000000, little-endian
    const unsigned char price[8] = {0, 0, 0, 0, 0, 0xC0, 0x41, 0x40};
    // The last text ends at 92, and the price starts at 96, the next multiple of 8.
    std::memcpy(&image[96], price, 8);
    image[104] = 1;
    return image;
}

book_information sample_book() {
    // The braces zero the whole record, so the bytes behind each copied text are zero as in the
    // expected image.
    book_information book{};
    std::strcpy(book.book_name, "Title");
    std::strcpy(book.book_author, "Author");
    book.list_number = 42;
    std::strcpy(book.Press, "Press");
    std::strcpy(book.time_publish, "2021-05");
    book.price = 35.5;
    book.flag3 = 1;
    return book;
}

std::string encoded(const book_information& book) {
    // The filler is not zero, so a byte that encode_record fails to write shows up as 0x55 in the
    // comparison.
    std::string image(112, '\x55');
    encode_record(book, record_image(reinterpret_cast<unsigned char*>(image.data()), 112));
    return image;
}

TEST(RecordImage, EncodesEveryFieldAtItsOffset) {
    EXPECT_EQ(encoded(sample_book()), image_by_offsets());
}

TEST(RecordImage, NegativeNumbersAndFlagsAreLittleEndianTwosComplement) {
    book_information book = sample_book();
    book.list_number = -2;
    book.flag3 = 0;
    book.FLAG = 0x01020304;
    std::string image = encoded(book);
    // -2 is 0xFFFFFFFE, so its low byte FE comes first; likewise 0x01020304 is stored as 04 03 02
    // 01.
    EXPECT_EQ(image.substr(44, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(image.substr(104, 4), std::string(4, '\0'));
    EXPECT_EQ(image.substr(108, 4), std::string("\x04\x03\x02\x01", 4));
}

TEST(RecordImage, PaddingIsWrittenAsZeroWhateverMemoryHolds) {
    book_information book = sample_book();
    // No member covers bytes 92 to 95, so they are reached through a byte pointer. This relies on
    // the record in memory having the same offsets as the image.
    std::memset(reinterpret_cast<unsigned char*>(&book) + 92, 0x77, 4);
    EXPECT_EQ(encoded(book).substr(92, 4), std::string(4, '\0'));
}

TEST(RecordImage, DecodesTheImageBack) {
    std::string image = image_by_offsets();
    image[92] = '\x99';  // padding is ignored on reading
    // Left without an initialiser: decode_record has to fill each field read below.
    book_information book;
    decode_record(const_record_image(reinterpret_cast<const unsigned char*>(image.data()), 112), book);
    EXPECT_STREQ(book.book_name, "Title");
    EXPECT_STREQ(book.book_author, "Author");
    EXPECT_EQ(book.list_number, 42);
    EXPECT_STREQ(book.Press, "Press");
    EXPECT_STREQ(book.time_publish, "2021-05");
    EXPECT_EQ(book.price, 35.5);
    EXPECT_EQ(book.flag3, 1);
    EXPECT_EQ(book.FLAG, 0);
    // The 0x99 set in the padding does not come back: encoding writes zero there.
    EXPECT_EQ(encoded(book), image_by_offsets());
}

TEST(RecordImage, BytesAfterTheTerminatorTravelUnchanged) {
    std::string image = image_by_offsets();
    // The byte lies inside the 22-byte title, so the field has to be copied whole; a copy that
    // stops at the terminator would lose it.
    image[10] = 'x';  // behind "Title\0"
    book_information book;
    decode_record(const_record_image(reinterpret_cast<const unsigned char*>(image.data()), 112), book);
    EXPECT_EQ(encoded(book), image);
}

TEST(RecordImage, UnterminatedTextFieldsAreCutTo21Bytes) {
    std::string image = image_by_offsets();
    // Fills each text to its last byte and no further: 22 + 22 ends at the list number, 70 + 22 at
    // the padding.
    for (std::size_t offset : {0u, 22u, 48u, 70u}) std::memset(&image[offset], 'A', 22);
    book_information book;
    decode_record(const_record_image(reinterpret_cast<const unsigned char*>(image.data()), 112), book);
    for (const char* field : {book.book_name, book.book_author, book.Press, book.time_publish})
        EXPECT_EQ(std::string(field), std::string(21, 'A'));
    EXPECT_EQ(book.list_number, 42);  // the neighbours keep their values
    EXPECT_EQ(book.price, 35.5);
}

}  // namespace

// --- the table's rules ------------------------------------------------------------------------------------

namespace {

// Slots 1..flags.size() with the given live flags, each titled by its slot number.
void fill_table(std::initializer_list<int> flags) {
    clear_book_table();
    for (int flag : flags) {
        // Raised before use, so the first flag goes to slot 1; this needs count to be 0 after the
        // clearing.
        ++count;
        std::snprintf(info[count].book_name, text_field_size, "B%d", count);
        info[count].flag3 = flag;
    }
}

TEST(BookTable, LiveMeansAFlagOfExactlyOne) {
    book_information book{};
    // 2 and -1 count as true in C++, so a plain truth test of the flag would wrongly pass them.
    for (int flag : {0, 2, -1}) {
        book.flag3 = flag;
        EXPECT_FALSE(is_live(book)) << flag;
    }
    book.flag3 = 1;
    EXPECT_TRUE(is_live(book));
}

TEST(BookTable, KeepingOnlyTheLiveBooksMovesThemDownInOrderAndEmptiesTheRest) {
    // Slots 2, 4 and 6 are live and move to 1, 2 and 3; slot 3 is dropped, as its flag is 2. The
    // titles keep the old slot numbers and so prove the order.
    fill_table({0, 1, 2, 1, 0, 1});
    EXPECT_EQ(live_books(), 3);
    EXPECT_EQ(keep_only_live_books(), 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(field_text(info[1].book_name), "B2");
    EXPECT_EQ(field_text(info[2].book_name), "B4");
    EXPECT_EQ(field_text(info[3].book_name), "B6");
    const book_information empty{};
    // Compares whole records, so a leftover in any field of a vacated slot fails the test.
    for (int slot = 4; slot <= 6; ++slot) EXPECT_EQ(std::memcmp(&info[slot], &empty, sizeof empty), 0) << slot;
    EXPECT_EQ(field_text(info[0].book_name), "");  // slot 0 stays unused
}

TEST(BookTable, AFieldTextStopsAtItsZeroByteOrItsEnd) {
    char field[text_field_size];
    // With no zero byte in the array, the length has to come from the array's size.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(field_text(field).size(), text_field_size);
    field[3] = '\0';
    EXPECT_EQ(field_text(field), "xxx");
}

}  // namespace
