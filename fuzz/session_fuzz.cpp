// Whole sessions of vandrel, or of the second edition ostrel, in-process: the start-up, the menu and every
// dialogue, with the fuzzer's bytes as what is typed (keys and lines alike), over the scripted console.
// Built a second time with SESSION_ON_UTF8_TERMINAL, the console speaks UTF-8 through the terminal layer's
// own conversion: every text out goes through it, and the typed bytes are UTF-8 read as GBK.
//
// Input: one byte that picks the program, the catalogue the session starts with and whether the harness
// types vandrel's password first, then the typed bytes. Each time the program asks for a key or a
// line, the store's rules are checked: `count` within the table and never lower, every text ended within
// its field, FLAG 0 everywhere (every record here is the program's own), nothing above `count` or in slot 0,
// no temporary file, and the data file a whole number of records with zero padding. After every save the
// file holds exactly the table's slots it was given and every live book; when the session is over, a
// reload gives back every book of the last save.
#include "fuzz_support.h"
#include "store_invariants.h"

#include "store/book_table.h"
#include "store/data_file.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

int vandrel_main(int argc, char** argv);
int ostrel_main(int argc, char** argv);

namespace {

// The password setting of every session: "123456" hashed by the same method as a fresh installation's,
// at its lowest cost, so that a login takes a millisecond or two instead of tens.
constexpr const char password_setting[] = "$y$j75$/lmo9Sl2.8O.M8icjFthe1$inKGe9Q/Lr4c/gwL9XaZNzBoUnjRZ3VYdX2/dLQHaD1\n";

// --- the catalogue a session starts with ----------------------------------------------------------------

book_information book(const char* title, const char* author, int list_number, double price, int flag3) {
    book_information made{};
    std::snprintf(made.book_name, sizeof made.book_name, "%s", title);
    std::snprintf(made.book_author, sizeof made.book_author, "%s", author);
    made.list_number = list_number;
    std::snprintf(made.Press, sizeof made.Press, "%s", "出版社");
    std::snprintf(made.time_publish, sizeof made.time_publish, "%s", "2001-05");
    made.price = price;
    made.flag3 = flag3;
    return made;
}

std::string file_of(const std::vector<book_information>& books) {
    std::string bytes(books.size() * record_image_size, '\0');
    for (std::size_t k = 0; k < books.size(); ++k)
        encode_record(books[k], record_image(reinterpret_cast<unsigned char*>(bytes.data()) + k * record_image_size,
                                             record_image_size));
    return bytes;
}

// Books of 21-letter texts, then books whose texts are 0xFF bytes (no GBK at all); the first book's long
// price puts the first bad text of a listing just at the edge of the UTF-8 conversion's buffer.
std::string bad_texts_file() {
    std::vector<book_information> books;
    std::string letters(21, 'a');
    std::string bad(21, '\xFF');
    for (int k = 0; k < 25; ++k) books.push_back(book(letters.c_str(), letters.c_str(), 7, k == 0 ? 5e140 : 12, 1));
    for (int k = 0; k < 10; ++k) books.push_back(book(bad.c_str(), bad.c_str(), 7, 12, 1));
    for (book_information& b : books) {
        std::memcpy(b.Press, b.book_name, sizeof b.Press);
        std::memcpy(b.time_publish, b.book_name, sizeof b.time_publish);
    }
    return file_of(books);
}

// 0: no data file. 1: a few books, one deleted, two of the same title and author. 2: a table three books
// short of full, so that entry meets the limit. 3: books whose texts are no GBK.
std::string starting_file(int choice) {
    if (choice == 0) return {};
    if (choice == 3) return bad_texts_file();
    std::vector<book_information> books = {
        book("红楼梦", "曹雪芹", 42, 35.5, 1),  book("a", "b", 7, 12, 1),      book("红楼梦", "曹雪芹", 3, 20, 0),
        book("红楼梦", "高鹗", -5, 1e300, 1), book("x", "b", 2147483647, 0, 1),
    };
    if (choice == 2) {
        while (books.size() < static_cast<std::size_t>(table_capacity() - 3))
            books.push_back(book("书", "作者", static_cast<int>(books.size() % 97), 1, books.size() % 3 != 0));
    }
    return file_of(books);
}

// --- what is checked between two inputs -------------------------------------------------------------------

int lowest_count;  // count may never fall below what it was at the last input
struct file_identity {
    ino_t inode = 0;
    off_t size = -1;
    long long modified = 0;
    bool operator==(const file_identity&) const = default;
};
file_identity last_seen;
std::vector<book_information> last_saved;  // the table's slots of the last save, as the file must hold them

file_identity identity_of_data_file() {
    struct stat status {};
    if (::stat(default_data_file_name, &status) != 0) return {};
    return {status.st_ino, status.st_size, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
}

// A save has just written the file: it holds slots 1 to N of the table, and no live book stands above N.
void check_save(const std::string& file) {
    std::size_t records = file.size() / record_image_size;
    check(records <= static_cast<std::size_t>(count), "a save wrote more records than count");
    last_saved.assign(info + 1, info + 1 + records);
    for (std::size_t k = 0; k < records; ++k)
        check(same_book(stored_book(file, k), info[k + 1]), "a saved record differs from its slot");
    for (int slot = static_cast<int>(records) + 1; slot <= count; ++slot)
        check(info[slot].flag3 != 1, "a live book was left out of the save");
}

void check_between_inputs() {
    check_table_sound();
    check(count >= lowest_count, "count fell");
    lowest_count = count;
    check_untouched_above(count);
    check_flags_zero(count);
    check(folder_holds_only({default_data_file_name, "bookinformation.lock", "vandrel.passwd"}),
          "a temporary file stays beside the data file");

    file_identity now = identity_of_data_file();
    if (now == last_seen) return;
    last_seen = now;
    std::string file = read_file_bytes(default_data_file_name);
    check_file_sound(file, true);
    check_save(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    enter_scratch_folder();
    empty_scratch_folder();

    int choice = data[0] & 3;
    bool second_edition = (data[0] & 8) != 0;
    bool type_password = (data[0] & 4) == 0 && !second_edition;
    std::string start = starting_file(choice);
    if (!start.empty()) write_file_bytes(default_data_file_name, start);
    write_file_bytes("vandrel.passwd", password_setting);
    std::string typed = type_password ? "123456" : "";
    typed.append(reinterpret_cast<const char*>(data + 1), size - 1);

    clear_book_table();
    lowest_count = 0;
    last_seen = identity_of_data_file();
    last_saved.clear();
    for (std::size_t k = 0; k < start.size() / record_image_size; ++k) last_saved.push_back(stored_book(start, k));

    test_console::reset(typed);
#ifdef SESSION_ON_UTF8_TERMINAL
    test_console::speak_utf8(true);
#endif
    test_console::on_each_input(check_between_inputs);
    try {
        // Started as a user starts them: the program's name and no argument.
        char vandrel_name[] = "vandrel";
        char ostrel_name[] = "ostrel";
        char* vandrel_line[] = {vandrel_name, nullptr};
        char* ostrel_line[] = {ostrel_name, nullptr};
        if (second_edition) ostrel_main(1, ostrel_line);
        else vandrel_main(1, vandrel_line);
    } catch (const test_console::program_ended&) {
    }
    test_console::on_each_input(nullptr);
    check_between_inputs();

    check_reload_gives(last_saved);  // a fresh start finds every book of the last save
    return 0;
}
