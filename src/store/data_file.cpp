#include "store/data_file.h"

#include "store/book_table.h"
#include "store/save_report.h"
#include "store/whole_file.h"

#include <algorithm>

namespace {

// One whole file image of the fullest table any program keeps on disk.
unsigned char file_image[(full_table_slots - 1) * record_image_size];

}  // namespace

void load() {
    std::size_t capacity = static_cast<std::size_t>(std::min(table_capacity(), full_table_slots - 1));
    long size = read_whole_file(data_file_name, std::span(file_image, capacity * record_image_size));
    count = 0;
    if (size <= 0) return;
    std::size_t records = static_cast<std::size_t>(size) / record_image_size;
    for (std::size_t k = 0; k < records; ++k) {
        decode_record(const_record_image(file_image + k * record_image_size, record_image_size), info[k + 1]);
        ++count;
    }
}

void save(int N) {
    N = std::clamp(N, 0, count);
    for (int slot = 1; slot <= N; ++slot)
        encode_record(info[slot], record_image(file_image + (slot - 1) * record_image_size, record_image_size));
    file_error error = replace_whole_file(
        data_file_name, std::span<const unsigned char>(file_image, static_cast<std::size_t>(N) * record_image_size));
    report_failed_save(error);
}
