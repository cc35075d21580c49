// The prototype's own catalogue: a shorter record without the live flag, a table counted from slot 0, and
// a data file of its own that it writes after every book and never reads. Of its operations only entry
// and listing were ever built.
#pragma once

#include "store/book_record.h"
#include "store/table_sizes.h"

#include <cstdint>

namespace prototype {

struct book_information {
    char book_name[text_field_size];
    char book_author[text_field_size];
    std::int32_t list_number;
    char Press[text_field_size];
    char time_publish[text_field_size];
    alignas(8) double price;
};

inline constexpr std::size_t record_image_size = 104;

static_assert(data_fields_at_image_offsets<book_information>());
static_assert(sizeof(book_information) == record_image_size);

inline constexpr int table_slots = small_table_slots;

extern book_information info[table_slots];
extern int n;  // the books of the catalogue: slots 0 to n - 1, the count typed at the last entry
extern int i;  // the slot the entry is filling

// Where the file lies (UTF-8, as file names are given): the root of drive D: on Windows; elsewhere, with no
// drive letters, the current folder, under the same name.
#ifdef _WIN32
inline const char* const data_file_name = reinterpret_cast<const char*>(u8"D:\\图书信息管理系统.txt");
inline const char* const shown_file_name = "D:\\图书信息管理系统.txt";  // as the messages show it, in GBK
inline const char* const named_in_failed_save = shown_file_name;  // a drive D: may be missing or empty
#else
inline const char* const data_file_name = reinterpret_cast<const char*>(u8"图书信息管理系统.txt");
inline const char* const shown_file_name = "图书信息管理系统.txt";  // as the messages show it, in GBK
inline const char* const named_in_failed_save = nullptr;  // beside the program's other files, as bookinformation
#endif

// Makes slots 0 to n - 1 the whole content of the data file, 104 bytes each. A save that fails says so
// in one line and leaves the old file as it was.
void save(int n);

// Replaces the catalogue: asks how many books, then types each into slots 0, 1, ..., writing the whole
// catalogue of n slots after every book.
void record();

// Prints slots 0 to n - 1, each in the display block and one more empty line.
void show(int n);

}  // namespace prototype
