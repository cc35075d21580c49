// `load` over arbitrary data files, then the listing, title searches, a save and a second load.
//
// A file of more records than the table holds is refused whole. Otherwise the table must hold the file's
// whole records, each field as stored, every text ended within its field; nothing past the records read
// may change. The listing shows exactly the live books, a title search finds the first live book of that
// title, and neither changes the table. The save must write the records back, 112 bytes each, with zero
// padding, and loading that file must give the same table again.
#include "fuzz_support.h"
#include "store_invariants.h"

#include "console/console.h"
#include "operations/catalogue_file.h"
#include "operations/operations.h"
#include "store/book_table.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check_loaded(const std::string& file) {
    std::size_t expected = file.size() / record_image_size;
    check(count == static_cast<int>(expected), "count is not the number of whole records");
    for (std::size_t k = 0; k < expected; ++k)
        check(same_book(info[k + 1], stored_book(file, k)), "a loaded record differs from the file's");
    check_untouched_above(count);
}

// The display block of a book in the listing, written out here on its own.
std::string listed(const book_information& book) {
    char block[1024];
    int length = std::snprintf(block, sizeof block, "书名:%s\n作者:%s\n分类号:%d\n出版单位:%s\n出版时间:%s\n价格:%lf\n\n",
                               book.book_name, book.book_author, book.list_number, book.Press, book.time_publish,
                               book.price);
    return std::string(block, static_cast<std::size_t>(length));
}

void check_listing_and_search() {
    std::vector<book_information> before(info, info + table_slots);
    test_console::reset("");
    show(count);
    out_flush();
    std::string expected;
    for (int slot = 1; slot <= count; ++slot)
        if (info[slot].flag3 == 1) expected += listed(info[slot]);
    check(test_console::output() == expected, "the listing is not the live books' blocks");

    // The first few titles: each search scans the whole table.
    for (int slot = 1, searched = 0; slot <= count && searched < 8; ++slot) {
        int first = 0;
        for (int other = 1; other <= count && first == 0; ++other)
            if (info[other].flag3 == 1 && std::strcmp(info[other].book_name, info[slot].book_name) == 0) first = other;
        check(find_bookname(info[slot].book_name) == first, "a title search found another slot");
        ++searched;
    }
    check(std::memcmp(before.data(), info, before.size() * sizeof(book_information)) == 0,
          "the listing or a search changed the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enter_scratch_folder();
    empty_scratch_folder();
    std::string file(reinterpret_cast<const char*>(data), size);
    write_file_bytes(default_data_file_name, file);

    test_console::reset("");
    clear_book_table();
    catalogue_load loaded_file = load_catalogue();
    check(test_console::output().empty(), "loading printed something");
    if (file.size() / record_image_size > static_cast<std::size_t>(table_capacity())) {
        // Refused whole: nothing loaded, the file as it was.
        check(loaded_file.error == file_error::too_large && count == 0, "a file longer than the table was loaded");
        check(loaded_file.records == file.size() / record_image_size, "the refusal does not count the records");
        check(read_file_bytes(default_data_file_name) == file, "a refused file was changed");
        return 0;
    }
    check(loaded_file.error == file_error::none, "a file of bytes was not loaded");
    check_loaded(file);
    check_table_sound();
    check_listing_and_search();

    std::vector<book_information> loaded(info + 1, info + 1 + count);
    test_console::reset("");
    save(count);
    out_flush();
    check(test_console::output().empty(), "a save of a loadable table failed");
    std::string saved = read_file_bytes(default_data_file_name);
    check(saved.size() == static_cast<std::size_t>(count) * record_image_size, "the saved file is not count records");
    check_file_sound(saved);
    check(folder_holds_only({default_data_file_name}), "a save left its temporary file");

    check_reload_gives(loaded);
    return 0;
}
