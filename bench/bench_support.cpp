/*
 * Link-time wrapping routes write calls through a counter, and a fixed formula fills the table
 * identically on each call.
 */
#include "bench_support.h"

#include "store/book_table.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

long write_calls;
extern "C" ssize_t __real_write(int fd, const void* data, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    // Counted before forwarding, so failed and short writes count too.
    ++write_calls;
    return __real_write(fd, data, size);
}

void fill_full_table() {
    clear_book_table();
    for (int slot = 1; slot <= table_capacity(); ++slot) {
        std::snprintf(info[slot].book_name, text_field_size, "书名%d", slot);
        std::strcpy(info[slot].book_author, "作者");
        // Scatters the numbers, some negative: slot 1 gets 619, slot 2 gets 538.
        info[slot].list_number = (slot * 7919) % 1000 - 300;
        std::strcpy(info[slot].Press, "出版社");
        std::strcpy(info[slot].time_publish, "2020-01");
        info[slot].price = 12.5;
        info[slot].flag3 = 1;
    }
    // Slots start at 1, so the count is also the last used slot.
    count = table_capacity();
}
