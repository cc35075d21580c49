/*
 * Brings the book table and the scripted console to a known state, then runs one dialogue
 * in-process and hands back what it wrote. A run resets the console but not the table, so books
 * put there beforehand are what the operation finds.
 */
#include "support/dialogue_session.h"

#include "console/console.h"
#include "store/book_table.h"
#include "support/test_console.h"

#include <cstring>

void put_table(const std::vector<book>& books) {
    clear_book_table();
    int slot = 0;
    for (const book& b : books) {
        // Slot 0 is passed over: two books fill slots 1 and 2 and leave count at 2.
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

void fresh_catalogue::SetUp() {
    clear_book_table();
    test_console::reset("");
}

std::string DialogueSession::run(void (*operation)(), std::string_view input) {
    test_console::reset(input);
    operation();
    out_flush();
    return test_console::output();
}

std::optional<std::string> DialogueSession::data_file() const {
    if (!file_exists("bookinformation")) return std::nullopt;
    return read_file_bytes("bookinformation");
}
