/*
 * Turns a book into the keys that enter it, the block that displays it and the bytes that store
 * it, and runs one dialogue against these expectations. A test fills the global table with
 * put_table, calls run, then compares the returned screen text and data_file(). The file name is
 * relative, so both depend on SetUp having moved into the scratch folder.
 */
#include "dialogue_session.h"

#include "console/console.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <cstdint>
#include <cstring>

book deleted(book b) {
    b.flag3 = 0;
    return b;
}

book with_title(book b, std::string title) {
    b.title = std::move(title);
    return b;
}

std::string typed(const book& b) {
    return b.title + "\n" + b.author + "\n" + std::to_string(b.class_number) + "\n" + b.press + "\n" + b.time + "\n" +
           b.typed_price + "\n";
}

std::string typed(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += typed(b);
    return all;
}


std::string four_digits(int number) {
    // Widened before the negation, since the smallest int has no positive counterpart. For -42 the
    // digits "42" are padded to width 3, "042", and the sign makes "-042".
    std::string digits = std::to_string(number < 0 ? -static_cast<long long>(number) : number);
    std::size_t width = number < 0 ? 3 : 4;
    while (digits.size() < width) digits = "0" + digits;
    return number < 0 ? "-" + digits : digits;
}

std::string block(const book& b, bool padded) {
    return "书名:" + b.title + "\n作者:" + b.author + "\n分类号:" +
           (padded ? four_digits(b.class_number) : std::to_string(b.class_number)) + "\n出版单位:" + b.press +
           "\n出版时间:" + b.time + "\n价格:" + b.shown_price + "\n\n";
}

namespace {

void put_text(std::string& out, std::size_t offset, const std::string& text) {
    // At 21 bytes or fewer, a text leaves at least one zero byte in its 22-byte field.
    EXPECT_LE(text.size(), 21u) << text;
    out.replace(offset, text.size(), text);
}

void put_little_endian(std::string& out, std::size_t offset, std::uint64_t value, int bytes) {
    // Lowest byte first on any machine: 300 in four bytes becomes 2C 01 00 00.
    for (int k = 0; k < bytes; ++k) out[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace

std::string image(const book& b) {
    // Starts as zeros, so what no field covers, such as bytes 92 to 95, is expected to be zero.
    std::string out(112, '\0');
    put_text(out, 0, b.title);
    put_text(out, 22, b.author);
    put_little_endian(out, 44, static_cast<std::uint32_t>(b.class_number), 4);
    put_text(out, 48, b.press);
    put_text(out, 70, b.time);
    std::uint64_t price_bits;
    std::memcpy(&price_bits, &b.price, 8);
    put_little_endian(out, 96, price_bits, 8);
    put_little_endian(out, 104, static_cast<std::uint32_t>(b.flag3), 4);
    return out;
}

std::string images(const std::vector<book>& books) {
    std::string all;
    for (const book& b : books) all += image(b);
    return all;
}

void put_table(const std::vector<book>& books) {
    clear_book_table();
    int slot = 0;
    for (const book& b : books) {
        // Slot 0 stays unused: the first book goes to slot 1, and `count` is also the last used
        // slot.
        book_information& record = info[++slot];
        std::strncpy(record.book_name, b.title.c_str(), sizeof record.book_name - 1);
        std::strncpy(record.book_author, b.author.c_str(), sizeof record.book_author - 1);
        record.list_number = b.class_number;
        std::strncpy(record.Press, b.press.c_str(), sizeof record.Press - 1);
        std::strncpy(record.time_publish, b.time.c_str(), sizeof record.time_publish - 1);
        record.price = b.price;
        record.flag3 = b.flag3;
    }
    count = slot;
}

void DialogueSession::SetUp() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    clear_book_table();
    test_console::reset("");
}

// Leaves the scratch folder before folder_ is destroyed along with the fixture.
void DialogueSession::TearDown() { std::filesystem::current_path(previous_); }

std::string DialogueSession::run(void (*operation)(), std::string_view input) {
    test_console::reset(input);
    operation();
    // Flushed before the output is read, so that text still buffered is not missed.
    out_flush();
    return test_console::output();
}

std::optional<std::string> DialogueSession::data_file() const {
    if (!file_exists("bookinformation")) return std::nullopt;
    return read_file_bytes("bookinformation");
}
