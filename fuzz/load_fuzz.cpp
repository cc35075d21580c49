// `load` over arbitrary data files, then a save and a second load.
//
// The table must hold the file's whole records (at most the table's capacity), each field as stored, every
// text ended within its field; nothing past the records read may change. The save must write those records
// back, 112 bytes each, with zero padding, and loading that file must give the same table again.
#include "fuzz_support.h"
#include "store_invariants.h"

#include "store/book_table.h"
#include "store/data_file.h"
#include "support/run_program.h"
#include "support/test_console.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check_loaded(const std::string& file) {
    std::size_t expected = std::min(file.size() / record_image_size, static_cast<std::size_t>(table_capacity()));
    check(count == static_cast<int>(expected), "count is not the number of whole records, up to the capacity");
    for (std::size_t k = 0; k < expected; ++k)
        check(same_book(info[k + 1], stored_book(file, k)), "a loaded record differs from the file's");
    check_untouched_above(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    enter_scratch_folder();
    empty_scratch_folder();
    std::string file(reinterpret_cast<const char*>(data), size);
    write_file_bytes(data_file_name, file);

    test_console::reset("");
    clear_book_table();
    load();
    check_loaded(file);
    check_table_sound();

    std::vector<book_information> loaded(info + 1, info + 1 + count);
    save(count);
    check(test_console::output().empty(), "a save of a loadable table failed");
    std::string saved = read_file_bytes(data_file_name);
    check(saved.size() == static_cast<std::size_t>(count) * record_image_size, "the saved file is not count records");
    check_file_sound(saved);
    check(!file_exists(std::string(data_file_name) + ".tmp"), "a save left its temporary file");

    clear_book_table();
    load();
    check(count == static_cast<int>(loaded.size()), "the saved file loads to another count");
    for (std::size_t k = 0; k < loaded.size(); ++k)
        check(same_book(info[k + 1], loaded[k]), "a record changed through a save and a load");
    return 0;
}
